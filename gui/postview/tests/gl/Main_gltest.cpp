// fieldscope's main window with its grid window: the grid button opens the window on the open
// case, and the view left there is the case camera written when another case opens (GL, under
// Xvfb).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "gui/common/testing/kvGuiTest.h"
#include "gui/postview/GrdDlg.h"
#include "gui/postview/Main.h"
#include "gui/postview/aSchemes.h"
#include "gui/scene/aGLScene.h"

namespace fieldscope {
namespace {

TEST(MainWindowGl, GridButtonOpensTheGridWindowAndItsViewIsTheCaseCamera) {
  guitest::RecordingServices services;
  QTemporaryDir dir;
  guitest::EnvGuard env;
  env.set("HOME", dir.path());
  for (const char* run : {"heatcav", "pipe"})
    std::filesystem::copy(std::string(KV_REALRUNS) + "/" + run, dir.filePath(run).toStdString(),
                          std::filesystem::copy_options::recursive);
  TFieldscopeContext context;
  TMainForm form(context, {dir.filePath("heatcav/heatcav.kgr")});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (int i = 0; i < 5 && !context.CurrentDoc; ++i) QTest::qWait(10);
  ASSERT_TRUE(context.CurrentDoc);
  ASSERT_TRUE(form.GridButton->isEnabled());
  float zoom = 0;
  {
    guitest::OnModal grid([&](QWidget& w) {
      auto& g = dynamic_cast<TGridDialog&>(w);
      EXPECT_EQ(g.windowTitle(), "Геометрия расчетной области решения: [heatcav]");
      g.Scene->DoViewCommand(4);  // a turn
      g.Scene->DoViewCommand(2);  // and a zoom
      zoom = g.Scene->Zoom;
      guitest::glshot(*g.Scene, "main_grid_window");
      g.ExitButton->click();
    });
    form.GridButton->click();
  }
  EXPECT_TRUE(context.Settings.CaseCamera.FlagSet);
  EXPECT_FLOAT_EQ(context.Settings.CaseCamera.Zoom, zoom);
  form.OpenCase(dir.filePath("pipe/pipe.kgr"));
  TPostSettings read;
  LoadCameraSettings(dir.filePath("heatcav/heatcav.cam"), read);
  EXPECT_TRUE(read.CaseCamera.FlagSet);
  EXPECT_FLOAT_EQ(read.CaseCamera.Zoom, zoom);
  EXPECT_TRUE(services.messages.boxes.empty());
}

}  // namespace
}  // namespace fieldscope
