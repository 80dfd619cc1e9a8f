#pragma once
// A file's name as the system holds it, bytes, and as the program holds it,
// a QString; and the name as the program prints it.
//
// The system's bytes are read as UTF-8, and each byte that is not part of
// UTF-8 becomes the lone low surrogate U+DC00 + the byte (the escape that
// Python's file names use), so that every name comes back to its very bytes:
// a name that is not UTF-8 still opens its file. Qt's own conversion
// (QFile::encodeName, and with it QFileInfo's lookups on the disk) would put
// U+FFFD in place of those bytes and name another file; a name goes to the
// system only through NameBytes.
//
// Printed, a name that holds a control character, a byte that is not UTF-8,
// a bidi control or a line or paragraph separator is quoted as coreutils
// quote one (gnulib's shell-escape style, `ls --quoting-style=shell-escape`):
// in single quotes, each such character as $'\n' or, in octal, its bytes
// ($'\033', $'\351', $'\342\200\256'), a quote in it as \'. So a message
// stays one line, the terminal takes no command from a name, and the shell
// reads the printed name back as the file's. Any other name is printed as
// it is.

#include <QByteArray>
#include <QString>

// `bytes`, a name as the system gives it (argv, a directory's entry).
QString NameFromBytes(const QByteArray& bytes);
// The bytes the system knows `name` by.
QByteArray NameBytes(const QString& name);

// `name` joined to the current directory when it is relative, and cleaned
// as QDir::cleanPath cleans it (no "." or "..", no double separators), as
// QFileInfo::absoluteFilePath gives it but without going through Qt's
// conversion; links are not followed. An empty name stays empty.
QString AbsoluteName(const QString& name);

// `name` as a message prints it: as it is, or quoted (the rule above):
// "new\nline.gif" as 'new'$'\n''line.gif'.
QString QuotedName(const QString& name);
// `words` for a message that puts them in single quotes itself ("not
// '%1'"): as they are, or quoted by the same rule without the first and the
// last quote, so that the message's own quotes close the quoting.
QString QuotedWithinQuotes(const QString& words);
