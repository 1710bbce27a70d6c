// The windows of the desktop program's commands, as app/main.cpp hands them to the frame.
#pragma once

#include "ui/framewindow.h"

namespace floppex {

/// The disk window of a box window's title and the search results of Search For File.
WindowFactories programWindows(UserInterfacePort& port);

} // namespace floppex
