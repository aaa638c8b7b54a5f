// The mouse cursor of the device's window, over SDL.
#ifndef C_RD_CURSOR_CONTROL_H_INCLUDED
#define C_RD_CURSOR_CONTROL_H_INCLUDED

#include <ICursorControl.h>

struct SDL_Window;
struct SDL_Cursor;

//! Creates the cursor control of the window (not owned; it must outlive the control).
irr::gui::ICursorControl* createRdCursorControl(SDL_Window* window);

class CRdCursorControl : public irr::gui::ICursorControl
{
public:
	explicit CRdCursorControl(SDL_Window* window);
	~CRdCursorControl() override;

	void setVisible(bool visible) override;
	bool isVisible() const override;
	void setPosition(const irr::core::position2d<irr::f32>& pos) override;
	void setPosition(irr::f32 x, irr::f32 y) override;
	void setPosition(const irr::core::position2d<irr::s32>& pos) override;
	void setPosition(irr::s32 x, irr::s32 y) override;
	const irr::core::position2d<irr::s32>& getPosition() override;
	irr::core::position2d<irr::f32> getRelativePosition() override;
	void setReferenceRect(irr::core::rect<irr::s32>* rect = 0) override;
	void setActiveIcon(irr::gui::ECURSOR_ICON iconId) override;
	irr::gui::ECURSOR_ICON getActiveIcon() const override;
	irr::gui::ECURSOR_ICON addIcon(const irr::gui::SCursorSprite& icon) override;
	void changeIcon(irr::gui::ECURSOR_ICON iconId, const irr::gui::SCursorSprite& sprite) override;
	irr::core::dimension2di getSupportedIconSize() const override;

	//! The window is gone (the device was closed): positions answer as without a window.
	void forgetWindow() { m_window = nullptr; }

private:
	void updatePosition();
	//! The window's current size: it changes with resizes and full-screen switches.
	irr::core::dimension2di windowSize() const;

	SDL_Window* m_window;
	irr::core::position2d<irr::s32> m_position;
	irr::core::rect<irr::s32> m_referenceRect;
	bool m_useReferenceRect = false;
	bool m_visible = true;
	//! One system cursor per icon, in the icon order; null where the system has none.
	SDL_Cursor* m_cursors[irr::gui::ECI_COUNT];
	irr::u32 m_activeIcon = 0;
};

#endif
