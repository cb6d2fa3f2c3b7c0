#pragma once

#include <QString>

// Folders and addresses of this workstation.

// The program folder: ${ORVALEK_HOME}, or ~/.local/share/orvalek when it is unset. It holds the
// files the program keeps beside itself (INI files, aliases.ini, scratch files, stored reports);
// created on first use, readable by its owner only (0700: aliases.ini and conf.ini hold
// passwords). The folder of the binary is never written.
QString ProgramFolder();
// A file name inside the program folder.
QString ProgramFile(const QString &name);

// The user's desktop folder (exports and PDFs go there); created when missing.
QString DesktopFolder();

// The temporary folder of this session.
QString TempFolder();

// The IPv4 address of this machine as dotted text: the first address of an active, non-loopback
// interface; "127.0.0.1" when the machine has no other.
QString LocalIPAddress();
