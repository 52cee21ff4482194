/*
 * Holds the window state; all but the 800 x 600 size starts zeroed.
 */
#include "platform/host/main_window.h"

WindowHandle MainWindow;
int32_t FullScreenFlag;
int32_t ScreenWidth = 800, ScreenHeight = 600;
int32_t DisplaySwitching;
int32_t DisplayResetting;
int32_t WheelAccum;
