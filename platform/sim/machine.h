// A simulated machine kept in a folder, so that runs persist as on a real
// machine.
//
// The folder holds:
//   registry.reg  the whole registry in the REGEDIT4 export form
//   drive_c/      drive C: as a folder tree, each file's bytes as they are
//   machine.txt   what the file tree cannot hold, one entry a line:
//                   system-directory <path>
//                   windows-directory <path>
//                   version <hex bytes of the VS_VERSIONINFO block> <path>
//                   in-use <path>
//                 (lines starting with ';' and blank lines are ignored)
// Paths in machine.txt are the machine's own, "C:\WINDOWS\SYSTEM\VOLDRA.DRV".
//
// The folder holds only regular files and folders: a symbolic link, FIFO,
// device or socket in it is refused at load. It is the machine's store:
//   - a save writes all of its changes or none: every changed file goes beside
//     its place first, every old file it replaces or removes gets a second
//     name, save.journal records the switch, and only then are the files
//     renamed into place and removed; a crash at any instant leaves a folder
//     that loads as the old or the new state, and the next start finishes or
//     undoes what the crash left and removes every file of a run's own;
//   - a step of a save that fails fails the save with its reason and puts
//     every old file back;
//   - the save works on the folder it locked, held open from the load, and
//     never follows a link: a folder moved, replaced or removed during the
//     run, or a link put into it, is refused with nothing written;
//   - one program at a time: the folder is locked from the load to the end of
//     the save; another program waits for it (SetLockWait) and then refuses;
//   - a damaged, cut or foreign file is refused, never loaded short, and so is
//     whatever the save could not write back (one name under two spellings, a
//     line break inside an entry); an error while reading the folder is never
//     taken for "no machine here".
#pragma once

#include <chrono>
#include <string>

namespace sim::machine {

// True when the folder exists and holds anything at all, or cannot be looked
// at (an error is left for Load to report, never taken for an empty folder).
bool HoldsMachine(const std::string& folder);

// Replaces the whole machine (registry, files, the two directories) with the
// folder's. On any error nothing is loaded, and *error names the file and,
// where there is one, the line. The folder stays locked for this process
// until Save or Release.
bool Load(const std::string& folder, std::string* error);

// Writes the machine into the folder, all or nothing (see above). A file is
// removed from the folder only when the last Load from that folder read it and
// the machine no longer has it; files the machine never loaded are left alone.
// A registry or manifest entry that the text files cannot carry byte for byte
// is refused before anything is written. Ends this process's lock.
bool Save(const std::string& folder, std::string* error);

// Ends this process's lock on the folder without saving.
void Release(const std::string& folder);

// How long Load, Open and Save wait for another program's lock (10 s).
void SetLockWait(std::chrono::milliseconds wait);

// With this variable set to N in its environment, a process ends with
// kKilledAtStepStatus right after step N of a save, as if it crashed there.
// A kill or an error at any single call on the folder is injected with
// LUMIVEX_SIM_FAULTS (faults.h).
inline constexpr const char* kKillAfterStepVariable = "LUMIVEX_MACHINE_KILL_AFTER_STEP";
inline constexpr int kKilledAtStepStatus = 86;

// A fresh machine as lumivex finds it on a first run: its board is the active
// display adapter (display-class key 0000, driver VOLDRA.DRV, the control
// panel's QV26cpl.DLL, both with product versions), no correction values are
// stored yet, and the Ardenvale board that was there before has left its
// driver installation behind (keys and files), which the uninstaller removes.
void InstallDefault();

// What the hosts do with a machine folder before the run: create and lock it,
// finish an interrupted save, make sure the run's save can be written, then
// load it when it holds a machine, otherwise (known to be empty) start from
// InstallDefault().
bool Open(const std::string& folder, std::string* error);

} // namespace sim::machine
