// The signature row of the release confirmation: shown only when the
// installation checks signatures, wrapped so that a long list of changed
// files keeps the window on the screen.

#include "ui/InstallationDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace libraxis {
namespace {

TEST(ReleaseSignatureRow, ShowsWhoSignedTheMediumOnlyWhenSignaturesAreChecked)
{
    ReleaseConfirmationRequest request{"Release 1", "2026-01-01", "Release 2", "2026-06-01", "OK", true, ""};
    NewReleaseProcessingDlg unchecked(nullptr, request);
    EXPECT_EQ(unchecked.findChild<QLabel*>("signature"), nullptr);

    request.signature = "Signed by Acme Docs";
    NewReleaseProcessingDlg checked(nullptr, request);
    auto* label = checked.findChild<QLabel*>("signature");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Signed by Acme Docs");
    EXPECT_TRUE(label->wordWrap());
}

} // namespace
} // namespace libraxis
