/*
 * Builds the file properties window and shows one file's path and properties text in it. Show_File
 * fills the label and a read-only text box that does not wrap, then brings the window forward. OK
 * only hides the window, so the same window serves the next file. Print hands the path and the
 * text as given on to whatever is connected to Print_Wanted.
 */
#include "replay/form_properties.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "coreui/named_controls.h"

using kv::Named;

// Qt::Window makes this a top-level window even though it has a parent.
Form_properties::Form_properties(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("Form_properties"));
  setWindowTitle(QStringLiteral("File properties"));
  auto* grid = new QGridLayout(this);
  Label_FileName = Named(new QLabel(this), "Label_FileName");
  Label_FileName->setWordWrap(true);
  Label_FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Text_properties = Named(new QPlainTextEdit(this), "Text_properties");
  Text_properties->setReadOnly(true);
  Text_properties->setLineWrapMode(QPlainTextEdit::NoWrap);
  Command_OK = Named(new QPushButton(QStringLiteral("OK"), this), "Command_OK");
  Command_Print = Named(new QPushButton(QStringLiteral("Print"), this), "Command_Print");
  grid->addWidget(Label_FileName, 0, 0, 1, 2);
  grid->addWidget(Text_properties, 1, 0, 1, 2);
  grid->addWidget(Command_Print, 2, 0);
  grid->addWidget(Command_OK, 2, 1);
  resize(480, 420);
  connect(Command_OK, &QPushButton::clicked, this, [this] { Command_OK_Click(); });
  connect(Command_Print, &QPushButton::clicked, this, [this] { Command_Print_Click(); });
}

void Form_properties::Show_File(const QString& path, const QString& properties) {
  Label_FileName->setText(path);
  properties_ = properties;
  // CR LF pairs become plain line feeds for the text box, while properties_ keeps them as given
  // for the print.
  Text_properties->setPlainText(
      QString(properties).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // Raising and activating as well as showing brings the window to the front even when it is
  // already open.
  show();
  raise();
  activateWindow();
  Command_OK->setFocus();
}

void Form_properties::Command_OK_Click() {
  hide();
}

// The label holds the path last given to Show_File. Focus goes back to OK afterwards.
void Form_properties::Command_Print_Click() {
  emit Print_Wanted(Label_FileName->text(), properties_);
  Command_OK->setFocus();
}
