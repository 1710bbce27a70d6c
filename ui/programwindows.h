// The windows of the desktop program's commands, as app/main.cpp hands them to the frame.
#pragma once

#include "ui/framewindow.h"

namespace floppex {

/// The disk window of a box window's title, the search results of Search For File, the
/// report window of Report and the label centre of Print Labels.
WindowFactories programWindows(UserInterfacePort& port);

} // namespace floppex
