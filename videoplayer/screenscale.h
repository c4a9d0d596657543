#pragma once

// The player's own screen factor: the width of the primary screen over the 1920 pixels its
// window was designed for, without steps for small screens (the player has no text to keep
// readable, only a close button and a logo).
extern float g_ScreenScaleRate;

// Sets g_ScreenScaleRate from a screen width in pixels and logs it.
void initScreenScaleRate(int screenWidth);

// A length or font size of the 1920-pixel design on this screen, truncated toward zero.
int toScreenScale(int value);
