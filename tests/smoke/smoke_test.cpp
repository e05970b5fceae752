/*
 * Sends one embedded plot its create, render and destroy messages directly, clearing the recorder
 * after creation so that only the render pass's drawing is compared.
 */
#include <gtest/gtest.h>

#include "module.h"
#include "recording_drawlib.h"
#include "xenv.h"

TEST(Smoke, PlotDrawsThroughRenderMessage)
{
    const std::string plot = xenv::write_file("smoke.hpgl", "IN;SP1;PA0,0;PD33000,21450;\n");
    xenv::Window w = xenv::make_window(1000, 650);
    std::string author = plot;
    EmbedData data{};
    data.author_data = author.data();
    data.width = 1000;
    data.height = 650;
    data.display = xenv::display();
    int reply[3] = {7, 7, 7};
    module().proc(w.form, &data, MSG_CREATE, reply);
    recording::reset();
    module().proc(w.form, &data, MSG_RENDER, reply);
    // Device y runs downwards: plot y 0 gives 650, and 21450 gives 650 - 21450 * 650 / 21450 = 0.
    EXPECT_EQ(recording::lines(), (std::vector<std::string>{"(0,650)-(1000,0)"}));
    module().proc(w.form, &data, MSG_DESTROY, reply);
    w.destroy();
}
