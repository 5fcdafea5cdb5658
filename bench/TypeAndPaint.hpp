#pragma once
// The conversation window with whatever the store holds: each iteration types one character
// into the composer through the host's key path and paints the whole window.

#include <benchmark/benchmark.h>

#include <QImage>

#include "Tallowmark/app/WindowGroup.hpp"
#include "platform/ui/testing/TestHost.hpp"

namespace benchdata {

inline void typeOneCharacterAndPaint(benchmark::State& state) {
    ui::TestHost host;
    host.show<tallowmark::WindowGroup>();
    host.pump();
    const ui::Query editor = ui::byId("composer.editor");
    host.type(editor, "Typed");
    QImage frame(int(ui::windowWidth), int(ui::windowHeight), QImage::Format_ARGB32_Premultiplied);
    int typed = 0;
    for (auto _ : state) {
        // An editor that grew past its maximum would measure scrolling, not typing.
        if (++typed % 200 == 0) {
            state.PauseTiming();
            host.clearText(editor);
            state.ResumeTiming();
        }
        host.type(editor, "x");
        host.host().surface()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

}  // namespace benchdata
