// The imports of the program's WebAssembly module (page.h), which hand each call to the page's
// object for the run (PageSide in web/kestrum-page.js).
mergeInto(LibraryManager.library, {
  kestrum_page_size: function () {
    return Module['kestrumPage'].size();
  },
  kestrum_page_write: function (channel, bytes, length) {
    // The page draws the bytes before the call returns: a view of the program's memory serves.
    Module['kestrumPage'].write(channel, HEAPU8.subarray(bytes, bytes + length));
  },
  kestrum_page_events: function () {
    return Module['kestrumPage'].takeEvents();
  },
  kestrum_page_discard: function () {
    Module['kestrumPage'].discard();
  },
  // Waits without blocking the page: the program's stack is put aside until a key, an event or
  // the timeout comes (ASYNCIFY). Gives the count of bytes, 0 on the timeout, -1 for an event.
  kestrum_page_read: function (into, capacity, timeout_ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['kestrumPage'].read(capacity, timeout_ms, function (result) {
        if (typeof result === 'number') {
          wakeUp(result);
        } else {
          HEAPU8.set(result, into);
          wakeUp(result.length);
        }
      });
    });
  },
  // The end of the run: the page is told its status, and the program's stack is put aside for
  // good, so that nothing of it runs again and nothing is thrown through the page.
  kestrum_page_end: function (status) {
    return Asyncify.handleSleep(function () {
      Module['kestrumPage'].end(status);
    });
  },
});
