// The host layer in place of the desktop interfaces: one backend (SDL2 or
// headless) supplies the window, the event queue and message boxes.
#pragma once
#include <cstdio>
#include <deque>
#include <string>

#include "shared/clock.h"
#include "platform/host/events.h"
#include "platform/host/msgbox.h"
#include "platform/host/video.h"

// Starts the backend. With headless false it tries SDL2 and, when no display
// can be opened, says so on stderr and falls back to headless. Returns false
// only when nothing could be started.
bool HOSTstart(bool headless);
void HOSTstop();
bool HOSTisHeadless();

Video& HOSTvideo();
EventSource& HOSTevents();
MessageBoxHost& HOSTmessageBoxes();

// Headless message boxes take their answers from this queue (front first),
// then the unattended answer. Every box shown is recorded here.
struct HeadlessBox {
  std::string text, caption;
  unsigned type;
  int answer;
};
std::deque<int>& HOSTheadlessBoxAnswers();
std::deque<HeadlessBox>& HOSTheadlessBoxesShown();

// Creates or empties a regular file for writing, never a FIFO or a device
// (either could block the exit for ever or swallow what is written); null
// when the path names anything else or cannot be opened.
FILE* HOSTcreateRegularFile(const std::string& path);

// Writes a width x height BGRA image as an RGB PNG; false on failure.
bool HOSTwritePng(const std::string& path, const uint32_t* pixels, int width, int height);
