// Linked like the program under test, so its heap use is what the C++ run-time does by itself.
int main() {
  return 0;
}
