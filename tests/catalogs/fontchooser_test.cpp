// Font selection and confirmation over the fixture font database, with the dialogs scripted through the
// runner: no font, one font, the save rules of the selection dialog, a save that fails, and the confirm
// dialog's settings and buttons.
#include <gtest/gtest.h>

#include "addcodelist.h"
#include "catalog_fixture.h"
#include "db.h"
#include "fontselect.h"
#include "message_runner.h"

namespace karvelo::catalogs {
namespace {

class FontChooser : public test::CatalogFixture {
 protected:
  test::MessageRunner runner;
  std::unique_ptr<ui::RunnerScope> scope;

  void SetUp() override {
    CatalogFixture::SetUp();
    scope = std::make_unique<ui::RunnerScope>(runner);
  }
  void TearDown() override {
    scope.reset();
    CatalogFixture::TearDown();
  }
  static std::vector<std::string> listed(frmSelectFont& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.lstFontName->count(); ++i) out.push_back(f.lstFontName->item(i)->text().toStdString());
    return out;
  }
  // Picks a font in the selection dialog, ticks the box when asked, and presses OK.
  void pickFont(const std::string& font, bool tick = false) {
    runner.on("frmSelectFont", [font, tick](QDialog& d) {
      auto& f = static_cast<frmSelectFont&>(d);
      f.setListText(font);
      if (tick) f.makePermanentLabelClick();
      f.swfOK->Click();
    });
  }
};

TEST_F(FontChooser, ACodeWithoutFontsOrWithOneFontShowsNoDialog) {
  EXPECT_EQ(FontSelect().SelectFont("Shashwati", true), "");
  EXPECT_EQ(FontSelect().SelectFont("Shree-Lipi SL40", false), "SHREE-DEV-0708");
  EXPECT_EQ(runner.ids, (std::vector<std::string>{"msg069", "msg080"}));
  EXPECT_EQ(runner.shown, (std::vector<QString>{"frmMsgBoxDv", "frmMsgBoxDv"}));
  EXPECT_EQ(mainDefault("Shree-Lipi SL40"), "");  // one font is taken, not made the default
}

TEST_F(FontChooser, TheDialogListsTheCodesFontsWithTheDefaultChosen) {
  runner.on("frmSelectFont", [](QDialog& d) {
    auto& f = static_cast<frmSelectFont&>(d);
    EXPECT_EQ(listed(f), (std::vector<std::string>{"DVB-TTSurekh", "DVB-TTMarvikEN"}));
    EXPECT_EQ(labelText(f.lblFontCode), "DVB-TT Surekh");
    EXPECT_EQ(labelText(f.lblFontName), "DVB-TTSurekh");
    EXPECT_EQ(f.listText(), "DVB-TTSurekh");
    EXPECT_TRUE(f.swfOK->Enabled());  // the default is selected, so OK is there at once
    EXPECT_FALSE(f.chkMakePermenet->isVisibleTo(&f));
    f.swfCancel->Click();
  });
  EXPECT_EQ(FontSelect().SelectFont("DVB-TT Surekh", false), "");
  EXPECT_EQ(runner.shown, std::vector<QString>{"frmSelectFont"});
  EXPECT_EQ(mainDefault("DVB-TT Surekh"), "DVB-TTSurekh");
}

TEST_F(FontChooser, TheChoiceIsSavedByTheMakePermanentRule) {
  struct Case {
    bool optionShown, ticked, saved;
  };
  const Case cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.optionShown) + std::to_string(c.ticked));
    AddCodeList().SaveDefaultFont("Jagran", "Jagran");
    pickFont("Say \"Dev\"", c.ticked);
    EXPECT_EQ(FontSelect().SelectFont("Jagran", c.optionShown), "Say \"Dev\"");
    EXPECT_EQ(mainDefault("Jagran"), c.saved ? "Say \"Dev\"" : "Jagran");
  }
  // A font mapped to two codes is listed, and saved, under the code asked for only.
  pickFont("SHREE-DEV-0708");
  EXPECT_EQ(FontSelect().SelectFont("Shree51", false), "SHREE-DEV-0708");
  EXPECT_EQ(mainDefault("Shree51"), "SHREE-DEV-0708");
  EXPECT_EQ(mainDefault("Shree-Lipi SL40"), "");
}

TEST_F(FontChooser, ASaveThatFailsIsReportedAndTheFontStillTaken) {
  lockMainFontCode();
  pickFont("DVB-TTMarvikEN");
  EXPECT_EQ(FontSelect().SelectFont("DVB-TT Surekh", false), "DVB-TTMarvikEN");
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].icon, ui::BoxIcon::Critical);
  EXPECT_EQ(mainDefault("DVB-TT Surekh"), "DVB-TTSurekh");
}

TEST_F(FontChooser, AnUnknownCodeFails) {
  try {
    FontSelect().SelectFont("Nothing", false);
    ADD_FAILURE();
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.number(), db::kNoCurrentRecord);
  }
}

TEST_F(FontChooser, ConfirmingWithoutTheDialog) {
  set("Software\\Karvelo", "ShowFontSelect", "0");
  EXPECT_EQ(FontSelect().ConformFont("DVB-TT Surekh"), "DVB-TTSurekh");
  EXPECT_EQ(get("Software\\Karvelo\\Output", "FontName"), "DVB-TTSurekh");
  EXPECT_TRUE(runner.shown.empty());
  EXPECT_EQ(FontSelect().ConformFont("Shree-Lipi SL40"), "");
}

TEST_F(FontChooser, TheConfirmDialogsBoxAndButtons) {
  set("Software\\Karvelo", "ShowFontSelect", "1");
  // Closed without OK: the default stays the output font, and the dialog stays loaded.
  runner.on("frmConformFont", [this](QDialog& d) {
    auto& f = static_cast<frmConformFont&>(d);
    EXPECT_EQ(labelText(f.lblFontCode), "DVB-TT Surekh");
    EXPECT_EQ(labelText(f.lblFontName), "DVB-TTSurekh");
    f.displayInFutureLabelClick();
    EXPECT_EQ(get("Software\\Karvelo", "ShowFontSelect"), "0");
    f.chkDisplayFrmInFuture->setChecked(false);
    EXPECT_EQ(get("Software\\Karvelo", "ShowFontSelect"), "1");
  });
  EXPECT_EQ(FontSelect().ConformFont("DVB-TT Surekh"), "DVB-TTSurekh");
  EXPECT_NE(conformForm(), nullptr);

  // Another font through the selection, which (its option hidden) also becomes the code's default; a double
  // click is followed by one click that opens nothing.
  pickFont("DVB-TTMarvikEN");
  runner.on("frmConformFont", [this](QDialog& d) {
    auto& f = static_cast<frmConformFont&>(d);
    f.swfApplyFont->Click();
    EXPECT_EQ(labelText(f.lblFontName), "DVB-TTMarvikEN");
    const size_t before = runner.shown.size();
    f.swfApplyFont->DblClick();
    f.swfApplyFont->Click();
    EXPECT_EQ(runner.shown.size(), before);
    f.chkDisplayFrmInFuture->setChecked(true);
    f.swfOK->Click();
  });
  EXPECT_EQ(FontSelect().ConformFont("DVB-TT Surekh"), "DVB-TTMarvikEN");
  EXPECT_EQ(get("Software\\Karvelo\\Output", "FontName"), "DVB-TTMarvikEN");
  EXPECT_EQ(mainDefault("DVB-TT Surekh"), "DVB-TTMarvikEN");
  EXPECT_EQ(get("Software\\Karvelo", "ShowFontSelect"), "0");
  EXPECT_EQ(conformForm(), nullptr);
  // Now the box is ticked: no dialog.
  const size_t shown = runner.shown.size();
  EXPECT_EQ(FontSelect().ConformFont("DVB-TT Surekh"), "DVB-TTMarvikEN");
  EXPECT_EQ(runner.shown.size(), shown);
}

}  // namespace
}  // namespace karvelo::catalogs
