// workbench's pictures, drawn at 24 x 24: the toolbar buttons and the group tree's images.
#pragma once

#include <QIcon>
#include <QString>

namespace workbench {

// A toolbar picture by name: "session", "project", "copy", "edit", "designer", "compile",
// "run", "stop", "postkvor", "paraview", "view", "tools", "help", "exit".
QIcon ToolIcon(const QString& name);
// The group tree's image i: 0 a top node, 1 an open folder, 2 a closed folder, 3 a group.
QIcon TreeImage(int i);

}  // namespace workbench
