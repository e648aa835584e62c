// The button row that fieldscope's small dialogs share.
#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace fieldscope {

// OK (the default button, accepts) and Cancel (rejects) at the right end of a row.
QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel);

}  // namespace fieldscope
