#pragma once
// Whatever plays the interface click of a pressed button: the game's music player implements
// it, and the menus find it with FindObjectOfType<ui::ClickSound>(). It lives in the UI layer so
// that the menus and the sound player need not know each other.
namespace hop::ui {

class ClickSound {
 public:
  virtual ~ClickSound() = default;
  virtual void SomClick() = 0;

 protected:
  ClickSound() = default;
  ClickSound(const ClickSound&) = default;
  ClickSound& operator=(const ClickSound&) = default;
};

}  // namespace hop::ui
