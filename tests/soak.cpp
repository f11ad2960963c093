// The welcome scene for 20,000 unlimited frames: steady frames allocate nothing and
// resident memory stays put
#include "allocations.h"
#include "capture.h"
#include "launcher.h"
#include "window.h"

namespace {

TEST(soak, twentythousandframesofthewelcomescene) {
    SetTraceLogLevel(LOG_WARNING);
    launcher app;
    {
        capturedstdout quiet;
        app.boot();
    }
    ASSERT_TRUE(IsWindowReady());
    SetTargetFPS(0);   // no frame limit, whatever the monitor says
    app.tickrate = 0;  // and a tick every frame

    for (int i = 0; i < 200; i++) {  // let raylib and the driver settle
        app.tick();
        app.draw();
    }
    const size_t allocated = allocations();
    const long resident = residentbytes();
    for (int i = 0; i < 20000; i++) {
        app.tick();
        app.draw();
    }
    EXPECT_EQ(allocations(), allocated) << "steady frames allocated";
    EXPECT_LT(residentbytes() - resident, 1L << 20) << "resident memory grew";
    app.exit();
}

}  // namespace
