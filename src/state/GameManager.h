#pragma once
// Process-wide settings of the crowd run and its menus. They are never stored: every launch
// starts from the values below, and the app calls Reset() once at start-up so that a test
// process that plays several "launches" sees the same.

namespace hop {

struct GameManager {
  static inline bool startWithMainMenu = true;  // the crowd run opens on its main menu
  static inline bool backToMainMenu = false;    // options were opened from the crowd main menu
  static inline bool useBlobShadow = false;     // crowd runners draw a blob shadow
  static inline bool vibrate = true;            // vibration in the crowd run (not "VIBRAR")
  static inline bool useOutline = true;         // crowd runners use the outline shader

  // Back to the values of a fresh launch.
  static void Reset();
};

}  // namespace hop
