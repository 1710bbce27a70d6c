// Command ids of menu resource 100 and accelerator table 100, shared by the frame, the
// box windows and the tests that find menu items by id.
#pragma once

namespace floppex::cmd {

inline constexpr int Open = 101;
inline constexpr int New = 102;
inline constexpr int Save = 103;
inline constexpr int SaveAs = 104;
inline constexpr int PrintLabels = 105;
inline constexpr int Exit = 106;
inline constexpr int Add = 107;
inline constexpr int Delete = 108;
inline constexpr int Search = 109;
inline constexpr int ManualUpdate = 110;
inline constexpr int DiskDrive = 112;
inline constexpr int ReportConfigure = 113;
inline constexpr int HelpIndex = 140;
inline constexpr int HelpOnHelp = 141;
inline constexpr int About = 142;
inline constexpr int Report = 143;
inline constexpr int FreeSpace = 144;
inline constexpr int SaveDeskTop = 151;
inline constexpr int ChangeTitle = 152;
inline constexpr int AutoUpdate = 153;
// Two commands of this program's own, numbered clear of every resource's ids.
inline constexpr int AddImages = 170;
inline constexpr int FindDuplicates = 171;
/// Storage Box | Verify Dumps...: the box's disk images checked against DAT files.
inline constexpr int VerifyDumps = 173;
/// Edit | Find: the find bar over the open boxes.
inline constexpr int Find = 190;
/// The Open Recent submenu of the Storage Box menu, after Open.
inline constexpr int OpenRecent = 172;
/// Disk | Open: the selected title's disk window, as a double-click or Enter opens it.
inline constexpr int OpenDisk = 179;
// The label designer's Cut, Copy and Paste, reached through the frame's accelerators.
inline constexpr int Cut = 201;
inline constexpr int Copy = 202;
inline constexpr int Paste = 203;
inline constexpr int ArrangeIcons = 24335;
inline constexpr int Tile = 24336;
inline constexpr int Cascade = 24337;
inline constexpr int CloseAll = 24338;

/// Drive buttons of the frame: 101 for A: to 104 for D:.
inline constexpr int DriveButtonA = 101;

} // namespace floppex::cmd
