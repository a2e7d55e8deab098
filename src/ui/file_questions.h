#pragma once

#include <QString>

class QWidget;

// The program's open and save boxes: Qt's file dialogs as its static
// functions show them, except that each box is kept, hidden, to the end of
// the process. With a screen reader running, Qt keeps some interfaces it
// made for the rows of a box's file list, each holding an index into the
// box's file model, until the application object goes; destroying them
// then must not meet a model that is already gone.

// An existing file; empty when the user cancels.
QString ask_file_to_open(QWidget *parent, const QString &caption, const QString &filter);

// A file to write, proposing `proposed` (folder and name); empty when the
// user cancels.
QString ask_file_to_save(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter);
