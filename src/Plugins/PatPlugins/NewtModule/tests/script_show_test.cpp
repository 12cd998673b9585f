// The script command that shows an image opens one window per executed step
// and leaves the script's data as it was.

#include <gtest/gtest.h>

#include <sstream>

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "script_test_support.h"

using namespace scripttest;

namespace {

size_t openWindows()
{
    size_t n = 0;
    for (wxWindow* w : wxTopLevelWindows)
        if (!w->IsBeingDeleted())
            ++n;
    return n;
}

}  // namespace

TEST(ScriptShow, OpensAWindowPerStepAndDeliversItsSource)
{
    // As the newt plugin installs it.
    const auto previous = ImageTransformation::SetShowHook([](const cImage& image) { image.ShowInWindow(); });
    const size_t before = openWindows();
    const Rows in = {{0, 60, 120}, {180, 240, 255}};
    {
        std::istringstream s("invert in, a\nshow a\nshow in");
        ImageTransformation t(s);
        cImage out;
        t.Apply(greyImage(in), out, 0);
        EXPECT_EQ(rowsOf(out), in);
        EXPECT_EQ(openWindows(), before + 2);
        t.Apply(greyImage(in), out, 0);
        EXPECT_EQ(openWindows(), before + 4);
    }
    // The windows outlive the transformation.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(openWindows(), before + 4);
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    wxTheApp->ProcessIdle();  // deletes the destroyed frames
    EXPECT_EQ(openWindows(), before);
    ImageTransformation::SetShowHook(previous);
}
