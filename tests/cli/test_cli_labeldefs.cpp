// floppex-cli labeldefs on label files built byte by byte.
#include "support/labelbytes.h"
#include "support/runcli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace floppex::test;

// Runs labeldefs on a temporary home holding a label.typ and a label.des, and compares exit code,
// standard output and standard error with what those bytes must give. The files have to be in the
// home before the command runs, since it reads them from there. Intact files are checked as JSON
// and as text, absent ones must give empty lists, and damaged ones must end the command with exit
// code 2.
TEST(CliLabeldefs, JsonOfTheTypesAndDesigns) {
    TempDir home;
    home.write("label.typ", twoTypeFile());
    home.write("label.des", twoDesignFile());
    auto r = runCli("--home " + shellQuote(home.path()) + " labeldefs --json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto j = nlohmann::json::parse(r.out);
    // Whole objects are compared, so a missing or an extra key fails too. Numbers compare by
    // value: 70.0 here would also equal a plain 70.
    EXPECT_EQ(j["types"][0], nlohmann::json::parse(R"({"name":"3.5 Disk","across":3,"count":18,
        "tt":25.4,"ll":70.0,"h":25,"w":63,"ts":12.7,"ls":6.0,"sheet":2,
        "map":[true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,
               true,true]})"));
    EXPECT_EQ(j["types"][1]["name"], "Avery");
    EXPECT_EQ(j["types"][1]["ll"], 63.5);
    EXPECT_EQ(j["types"][1]["map"][2], false);
    ASSERT_EQ(j["designs"].size(), 2u);
    const auto& d = j["designs"][0];
    EXPECT_EQ(d["name"], "Disk");
    EXPECT_EQ(d["height"], 51);
    EXPECT_EQ(d["width"], 90);
    ASSERT_EQ(d["objects"].size(), 4u);
    EXPECT_EQ(d["objects"][0], nlohmann::json::parse(R"({"kind":1011,"colour":0,"x1":10.0,
        "y1":5.0,"x2":30.0,"y2":5.0,"pen_style":0,"pen_width":1})"));
    EXPECT_EQ(d["objects"][1], nlohmann::json::parse(R"({"kind":1012,"colour":255,"x1":0.0,
        "y1":0.0,"x2":30.0,"y2":25.4,"hatch":4,"band":3})"));
    // The font height agrees with the point size at the stored resolution: 12 points x 96 / 72 =
    // 16, written negative. The next object's 8 points give 10.67, rounded to -11.
    EXPECT_EQ(d["objects"][2], nlohmann::json::parse(R"({"kind":1014,"colour":16711680,
        "x1":5.0,"y1":6.0,"x2":0.0,"y2":0.0,"item":3,"face":"Arial","point_size":12,
        "resolution":96,"logfont_height":-16})"));
    EXPECT_EQ(d["objects"][3], nlohmann::json::parse(R"({"kind":1015,"colour":0,"x1":5.0,
        "y1":12.7,"x2":70.0,"y2":25.4,"item":0,"face":"Tms Rmn","point_size":8,
        "resolution":96,"logfont_height":-11,"sort":1,"subdirs":1,"archives":0,
        "columns":[0,2,1]})"));
    // A design without objects must still have an empty array, not null or a missing key.
    EXPECT_EQ(j["designs"][1]["objects"], nlohmann::json::array());
}

TEST(CliLabeldefs, TextFormAndMissingFiles) {
    TempDir home;
    auto empty = runCli("--home " + shellQuote(home.path()) + " labeldefs --json");
    ASSERT_EQ(empty.code, 0) << empty.err;
    // Absent files are no error: the exit code stays 0 and both keys are present.
    EXPECT_EQ(nlohmann::json::parse(empty.out),
              nlohmann::json::parse(R"({"types":[],"designs":[]})"));

    home.write("label.typ", twoTypeFile());
    home.write("label.des", twoDesignFile());
    auto r = runCli("labeldefs", home.path());
    ASSERT_EQ(r.code, 0) << r.err;
    // The 18 positions are printed in groups of three because the type is 3 across, which makes
    // six groups.
    EXPECT_NE(r.out.find("  3.5 Disk: 3 across, 18 on the sheet, tt 25.400 ll 70.000 h 25 w 63 "
                         "TS 12.700 LS 6.000 mm, A4\n    positions xxx xxx xxx xxx xxx xxx\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  Disk: 51 x 90 mm, 4 objects\n    line    (10.000, 5.000) to "
                         "(30.000, 5.000) colour 0x000000\n"),
              std::string::npos)
        << r.out;
}

TEST(CliLabeldefs, UnreadableFilesExitTwoWithTheirMessage) {
    TempDir home;
    Bytes types = twoTypeFile();
    // Cut to 50 bytes, the file ends while the reader still expects more. The designs beside it
    // are intact, yet nothing of them may reach standard output.
    types.resize(50);
    home.write("label.typ", types);
    home.write("label.des", twoDesignFile());
    auto r = runCli("--home " + shellQuote(home.path()) + " labeldefs --json");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: The label types in " + home.file("label.typ") +
                         " cannot be read (Read beyond end of stream)\n");

    // The types are made whole again first, so that the message that follows can only come from
    // the designs.
    home.write("label.typ", twoTypeFile());
    Bytes designs = twoDesignFile();
    designs[8 + 35] = 0x99; // an unknown object type
    home.write("label.des", designs);
    r = runCli("--home " + shellQuote(home.path()) + " labeldefs");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Error: The label designs in " + home.file("label.des") +
                         " cannot be read (Get of unregistered object type)\n");
}
