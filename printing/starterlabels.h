// The label types and designs a new home starts with, so that labels can be printed
// before any sheet is measured or design drawn: sheets of 3.5" disk labels and of
// address labels on A4 and Letter, and for each label size three designs (the title;
// the title, entry date and free space in a border; the title over the root folder's files).
#pragma once

#include "labels/designs.h"
#include "printing/labeltypes.h"

#include <string>

namespace floppex {

/// The starter sheets, named by what they hold, their label size and the labels a sheet
/// ("3.5in disk 70mm A4", "A4 63.5x38.1mm 21", "Letter 4x2in 10").
LabelTypeList starterLabelTypes();
/// The three starter designs for each label size of the starter sheets ("Title 70x70",
/// "Title, date 70x70", "Title, files 70x70"); each fits the sheets of its size.
LabelDesignList starterLabelDesigns();

enum class StarterLabels {
    Written, // the home had neither file; both are there now
    Kept,    // the home has label.typ or label.des (or both): nothing was touched
    Failed,  // the files could not be written (nothing of a half is left)
};

/// Writes the starter label.typ and label.des into a home that has neither of them; a
/// home with either keeps what it has, untouched, and no file is ever replaced.
StarterLabels installStarterLabels(const std::string& homeDir);

} // namespace floppex
