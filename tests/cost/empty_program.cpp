// Linked like the release binary, so its heap use is what the C++ run-time does before main.
int main() {
  return 0;
}
