#pragma once

// The application-starting cursor over the whole screen for the lifetime of
// the object; restored on every exit, exceptions included. Nests.

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
