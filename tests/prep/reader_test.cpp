// The preparer's reader: hand-written byte fixtures and the commands they
// must give, written compactly as NAME params "text" steps ';' per command.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "command_text.h"
#include "prep/read/pcl.h"
#include "prep/read/reader.h"

namespace {

using preptest::read_bytes;
using preptest::Reading;

// One input and the whole of what it must read as. The commands are compared in full, but of the
// malformed places only the number; where they lie is tested in ReaderOffsets. `bytes` is built
// from a plain literal, so a zero byte in it would end the input there.
struct Case {
    const char *what;
    std::string bytes;
    const char *commands;
    int malformed;  // places reported
};

// Uses expectations that don't stop the test, so one bad case shows all its differences and the
// cases after it still run. The trace puts the case's name on each failure.
void check(const Case &k)
{
    SCOPED_TRACE(k.what);
    const Reading r = read_bytes(k.bytes);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.commands, k.commands);
    EXPECT_EQ(static_cast<int>(r.malformed.size()), k.malformed);
}

TEST(ReaderSyntax, SeparatorsAndTerminators)
{
    // An E after a number is an exponent only when digits follow, with or without a sign: PA1.5E3
    // is 1500, but in PD10,10EA5,5 the E starts EA. Each exponent is reported, and so is each
    // clamped number, so 1e99,-1e99,0e99 gives three reports for the exponents and two for the
    // clamps at 1073741824, which is 5. Line ends separate numbers without ending the list.
    const Case cases[] = {
        {"numbers glued to the next mnemonic", "PA10,20PD30,40", "PA10,20;PD30,40;", 0},
        {"two mnemonics glued", "INPU;", "IN;PU;", 0},
        {"lower case", "pu;pd10,10;", "PU;PD10,10;", 0},
        {"signs separate numbers", "PR10-20+30-40;PA-5-5;", "PR10,-20,30,-40;PA-5,-5;", 0},
        {"blanks and a blank before a number", "PA 9000 , 1000 ;PD\t1\t2;", "PA9000,1000;PD1,2;", 0},
        {"trailing comma", "PD673,4271,673,7197,;", "PD673,4271,673,7197;", 0},
        {"stray comma before the next mnemonic", "PA,PU2048,48;", "PA;PU2048,48;", 0},
        {"comma before the next mnemonic", "PA2000,6000,LO14;", "PA2000,6000;LO14;", 0},
        {"commands ended by line ends", "SP3\nLT\r\nSC-864,5536,-496,4112\n", "SP3;LT;SC-864,5536,-496,4112;", 0},
        {"a list across lines", "PR10,20\r\n30,40\r\n;", "PR10,20,30,40;", 0},
        {"decimal forms", "PA1.5,.5,5.,+7,-.25;", "PA1.5,0.5,5,7,-0.25;", 0},
        {"empty commands", "LT;;SP1;;;", "LT;SP1;", 0},
        {"other punctuation ends a command", "SP1#PA1,1$PD2,2:", "SP1;PA1,1;PD2,2;", 0},
        {"control bytes between commands", "\x03IN;\x1a\f\x7fSP1;", "IN;SP1;", 0},
        {"no separators at all", "INCA2IP0,0,10300,7650DI0,1SP2VSSP2PAPU6545,6440",
         "IN;CA2;IP0,0,10300,7650;DI0,1;SP2;VS;SP2;PA;PU6545,6440;", 0},
        {"a lone sign or point is dropped", "PA-,.,5;", "PA5;", 0},
        {"an exponent is read, and said", "PA1.5E3;", "PA1500;", 1},
        {"exponents as producers write them", "DI4.48966e-09,100;PA-2.5e+2,1E1;", "DI4.48966e-09,100;PA-250,10;", 3},
        {"an exponent before the next mnemonic", "PD1e2EA5,5;", "PD100;EA5,5;", 1},
        {"E after a number starts a mnemonic", "PD10,10EA5,5;PA1EP;", "PD10,10;EA5,5;PA1;EP;", 0},
        {"E with a sign and no digit is no exponent", "PD10E-;PA1;", "PD10;PA1;", 1},
        {"a huge exponent is clamped", "PA1e99,-1e99,0e99;", "PA1073741824,-1073741824,0;", 5},
        {"junk text between commands, reported once", "X0=0;Y0=0;MaxY=1729;PA1,1;", "MA;XY;PA1,1;", 2},
        {"number out of range clamped", "PA99999999999999999999,-2000000000;", "PA1073741824,-1073741824;", 2},
        {"end of input inside a command", "PA10,2", "PA10,2;", 0},
        {"empty input", "", "", 0},
    };
    for (const Case &k : cases)
        check(k);
}

TEST(ReaderText, LabelsAndTerminators)
{
    // The label terminator is state that lasts from one command to the next: DT sets it, and a
    // bare DT, IN or DF brings back ETX (0x03). With DT#,0 the printing # stays in the label, so
    // LBx# gives "x#"; with mode 1 or none it is dropped. The byte right after DT is taken
    // whatever it is, so DTPPU is terminator P and then PU. Literals are split after \xf6 because
    // a hex escape would swallow the digit behind it.
    const Case cases[] = {
        {"label to ETX, then an empty command", "LBabc\x03;PU;", "LB\"abc\";PU;", 0},
        {"label text holds anything but the terminator", "LBa;b PD1,1 \x03PU", "LB\"a;b PD1,1 \";PU;", 0},
        {"line breaks stay in the text", "LBone\r\ntwo\x03", "LB\"one\r\ntwo\";", 0},
        {"CR before ETX", "LBLEFT OF POINT\r\x03;", "LB\"LEFT OF POINT\r\";", 0},
        {"backspace and 8-bit bytes stay",
         "LB0\b/\xf6"
         "1\x03",
         "LB\"0\b/\xf6"
         "1\";",
         0},
        {"empty label", "LB\x03LB\x03", "LB\"\";LB\"\";", 0},
        {"DT mode 1: terminator not part of the label", "DT#,1;LBx#PU;", "DT1\"#\";LB\"x\";PU;", 0},
        {"DT mode 0: a printing terminator is part of it", "DT#,0;LBx#PU;", "DT0\"#\";LB\"x#\";PU;", 0},
        {"DT without mode", "DTQ;LBabcQ", "DT\"Q\";LB\"abc\";", 0},
        {"DT; restores ETX", "DT#;LBa#DT;LBb#\x03", "DT\"#\";LB\"a\";DT;LB\"b#\";", 0},
        {"DT then letters: the first is the terminator", "DTPPU;LBaP", "DT\"P\";PU;LB\"a\";", 0},
        {"DT and a line end: labels end at line ends", "DT\n;LBabc\nLBdef\r\nPA1,1;",
         "DT\"\n\";LB\"abc\";LB\"def\";PA1,1;", 0},
        {"IN restores ETX", "DT@;IN;LBa@\x03", "DT\"@\";IN;LB\"a@\";", 0},
        {"DF restores ETX", "DT@;DF;LBa@\x03", "DT\"@\";DF;LB\"a@\";", 0},
        {"mode 0 with a control terminator: it acts", "DT\r,0;LBa\r", "DT0\"\r\";LB\"a\r\";", 0},
        {"BL and WD end at the terminator too", "BLab\x03PB;WDhi\x03", "BL\"ab\";PB;WD\"hi\";", 0},
        {"label not terminated", "PA1,1;LBabc", "PA1,1;LB\"abc\";", 1},
        {"labels ended by line ends, no ETX in the file", "LBone\nPA1,1;LBtwo\r\nLBthree\n",
         "LB\"one\";PA1,1;LB\"two\";LB\"three\";", 1},
        {"symbol", "SM+;PA1,1;SM%PR1,1;SM;", "SM\"+\";PA1,1;SM\"%\";PR1,1;SM;", 0},
        {"symbol off by a byte that does not print", "SM\nPA1,1;", "SM;PA1,1;", 0},
        {"quoted comment", "CO\"a;b PD\";PA1,1;", "CO\"a;b PD\";PA1,1;", 0},
        {"unquoted comment to ';'", "COThis will print!#;PU;", "CO\"This will print!#\";PU;", 0},
        {"unquoted comment to the line end", "CO note\nPU;", "CO\"note\";PU;", 0},
        {"quoted text in a parameter list", "BP1,\"my plot\",5,1;IN;", "BP1,5,1\"my plot\";IN;", 0},
        {"quote not closed", "CO\"abc", "CO\"abc\";", 1},
    };
    for (const Case &k : cases)
        check(k);
}

TEST(ReaderEncoded, PolylineEncoding)
{
    // A number's low bit is its sign and the rest its size, lowest digit first. In base 64, y, G
    // and \xc4 are 58, 8 and 5: 58+8*64+5*4096 = 21050, which is 10525; z makes it 21051, which is
    // -10525. In base 32, Y, P and s are 26, 17 and 20: 26+17*32+20*1024 is 21050 again. After
    // >\xc1, one fractional bit, values are halved, so \xc2 (-1) becomes -0.5.
    const Case cases[] = {
        // `<` `=` 1000,1000 then 500,0 (HP's worked example).
        {"pen-up absolute, then a drawn relative pair", "PE<=\x4f\xde\x4f\xde\x67\xce\xbf;", "PE < =1000,1000 500,0;",
         0},
        {"negative and multi-digit base 64", "PEyG\xc4zG\xc4;", "PE 10525,-10525;", 0},
        {"7-bit base 32", "PE7YPsZPs_a;", "PE 10525,-10525 0,1;", 0},
        {"7-bit strips the 8th bit", "PE7\xd9\xd0\xf3\xda\xd0\xf3;", "PE 10525,-10525;", 0},
        {"fractional bits", "PE>\xc1\xc3\xc2;", "PE 1,-0.5;", 0},
        {"negative fractional bits multiply", "PE>\xc2\xc1\xc2;", "PE 2,-2;", 0},
        {"pen select", "PE:\xc3\xc1\xc1;", "PE :2 1,1;", 0},
        {"flags with the 8th bit set", "PE\xbc\xbd\xc1\xc1\xba\xc3;", "PE < =1,1 :2;", 0},
        {"bytes ignored in the data", "PE\r\n \xc1\x80\x7f\xff\xc1\x05;", "PE 1,1;", 0},
        {"empty PE", "PE;PA;", "PE;PA;", 0},
        {"= and < for the next pair only", "PE<=\xc1\xc1\xc1\xc1;", "PE < =1,1 1,1;", 0},
        {"data across a line end, then more commands", "PE\xc1\n\xc1;SP1;", "PE 1,1;SP1;", 0},
        {"not ended by ';'", "PE\xc1\xc1", "PE 1,1;", 1},
        {"a lone X at the end", "PE\xc1\xc1\xc1;", "PE 1,1;", 1},
        {"a flag inside a number", "PEy:\xc1\xc1\xc1;", "PE :1 1,1;", 1},
    };
    for (const Case &k : cases)
        check(k);
}

TEST(ReaderWrapping, PclPjlAndDeviceControl)
{
    // A literal is split before an E because E is a hex digit and would join the \x1b. Binary data
    // is skipped by its count and not searched: in ESC(s4W the four bytes are themselves ESC%0B,
    // and only the second ESC%0B enters HP-GL/2. A lower-case letter goes on with a combined
    // sequence, so *b2m3W is *b2M and *b3W, and the latter takes IN; as its three bytes. After a
    // reset, text that looks like plain HP-GL is read as such and reported once, while ordinary
    // words stay PCL text.
    const Case cases[] = {
        {"PCL reset and HP-GL/2 mode switches",
         "\x1b"
         "E\x1b%0BIN;PA1,1;\x1b%0A\x1b"
         "E",
         "<reset><B0>IN;PA1,1;<A0><reset>", 0},
        {"stand-alone plotter mode", "\x1b%-1BBPIN;", "<B-1>BP;IN;", 0},
        {"PCL values clamped to their range", "\x1b%99999999999A\x1b%-99999B", "<A65535><B-32767>", 0},
        {"ESC%B is ESC%0B", "\x1b%BSP1;", "<B0>SP1;", 0},
        {"PCL text and the page's setup before HP-GL/2 are handed on, other setup dropped",
         "\x1b"
         "E\x1b&l1X\x1b&l1OHello PA1,1;\x1b%1BSP1;",
         "<reset><&l1O><\"Hello PA1,1;\"><B1>SP1;", 0},
        {"cursor moves in one combined sequence, signed ones relative",
         "\x1b"
         "E\x1b*p100x-20Y\x1b&a+720h0V\x1b*c0T\x1b%1BPD;",
         "<reset><*p100X><*p-20Y><&a+720H><&a0V><*c0T><B1>PD;", 0},
        {"cursor settings inside HP-GL/2 are not PCL's", "\x1b%1BPD;\x1b*p100X\x1b%0A\x1b*p5X", "<B1>PD;<A0><*p5X>", 0},
        {"raster rows read whole by their count, the image's start, rows and end handed on",
         "\x1b"
         "E\x1b*r1A\x1b*b5WPA1,1\x1b*rC\x1b%1BSP1;",
         "<reset><*r1A><*b5W><*r0C><B1>SP1;", 0},
        {"count in a combined sequence",
         "\x1b"
         "E\x1b*b2m3WIN;\x1b%0BSP1;",
         "<reset><*b2M><*b3W><B0>SP1;", 0},
        {"binary data holding ESC",
         "\x1b"
         "E\x1b(s4W\x1b%0B\x1b%0BSP1;",
         "<reset><B0>SP1;", 0},
        {"form feed in PCL ejects the page", "\x1b%0BSP1;\x1b%0A\f", "<B0>SP1;<A0><FF>", 0},
        {"the paper source handed on",
         "\x1b%1A\x1b&l0H\x1b%0A\x1b"
         "E",
         "<A1><&l0H><A0><reset>", 0},
        {"form feed in HP-GL is a separator", "SP1;\fPA1,1;", "SP1;PA1,1;", 0},
        {"UEL and PJL header, HP-GL entered",
         "\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE = HPGL2\r\nIN;SP1;\x1b%-12345X@PJL EOJ\n\x1b%-12345X",
         "<reset>IN;SP1;<reset><reset>", 0},
        {"blank lines in the PJL header", "\x1b%-12345X\r\n@PJL JOB\r\n\r\n  @PJL ENTER LANGUAGE=HPGL2\nIN;",
         "<reset>IN;", 0},
        {"PJL entering PCL", "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\nText\x1b%1BIN;", "<reset><\"Text\"><B1>IN;", 0},
        {"PJL without ENTER: the data after it", "\x1b%-12345X@PJL\n@PJL SET RESOLUTION=600\nIN;", "<reset>IN;", 0},
        {"a job in another language skipped to the UEL",
         "\x1b%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS\n(IN;) show\x1b%-12345XIN;", "<reset><reset>IN;", 1},
        {"device control at the start", "\x1b.(;\x1b.I81;;17:\x1b.N;19:IN;", "IN;", 0},
        {"device control on and off", "\x1b.YIN;\x1b.M500:SP1;PU\x1b.Z", "IN;SP1;PU;", 0},
        {"device control between the letters of a mnemonic", "P\x1b.YA1,1;", "PA1,1;", 0},
        {"device control inside a number list", "PA1,\x1b.@;0:2;", "PA1,2;", 0},
        {"device control without ':'", "\x1b.MIN;", "IN;", 0},
        {"ESC E ends a label",
         "LBab\x1b"
         "E\x1b%0BSP1;",
         "LB\"ab\";<reset><B0>SP1;", 1},
        {"ESC E restores ETX",
         "DT#;\x1b"
         "E\x1b%0BLBa#\x03",
         "DT\"#\";<reset><B0>LB\"a#\";", 0},
        {"plain HP-GL right after a PCL reset",
         "\x1b"
         "EIN;SP1;",
         "<reset>IN;SP1;", 1},
        {"plain HP-GL after a reset, a digit after its first mnemonic",
         "\x1b"
         "ESP1;PA0,0;PD100,100;",
         "<reset>SP1;PA0,0;PD100,100;", 1},
        {"plain HP-GL after a reset, a sign after its first mnemonic",
         "\x1b"
         "EPR-5,5;",
         "<reset>PR-5,5;", 1},
        {"after a reset and PCL setup",
         "\x1b"
         "E\r\n\x1b&l1Oinpu;",
         "<reset><\"\r\n\"><&l1O>IN;PU;", 1},
        {"PCL text after a reset stays text",
         "\x1b"
         "EIn the text;\x1b"
         "E",
         "<reset><\"In the text;\"><reset>", 0},
        {"text after leaving HP-GL/2 stays PCL text", "\x1b%0BIN;\x1b%0APA1,1;", "<B0>IN;<A0><\"PA1,1;\">", 0},
        {"ESC%A ends a command", "PA1,1\x1b%0APA2,2;", "PA1,1;<A0><\"PA2,2;\">", 0},
        {"escape at the end", "IN;\x1b", "IN;", 1},
        {"escape cut short", "\x1b*b5", "", 1},
        {"binary count past the end",
         "\x1b"
         "E\x1b*b500W12",
         "<reset><*b2W>", 1},  // the row holds what there was
    };
    for (const Case &k : cases)
        check(k);
}

// PCL text comes in pieces of bounded size that hold every byte in order.
TEST(ReaderWrapping, PclTextInPieces)
{
    // Two full pieces and 7 bytes over make three pieces of text, which with the reset on each
    // side gives the five commands expected.
    const std::string text(2 * prep::PclFilter::kTextPiece + 7, 'x');
    const Reading r = read_bytes("\x1b"
                                 "E" +
                                 text +
                                 "\x1b"
                                 "E");
    ASSERT_EQ(r.list.size(), 5u);
    std::string joined;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(r.list[i].kind, prep::Command::PclText);
        EXPECT_LE(r.list[i].text.size(), prep::PclFilter::kTextPiece);
        joined += r.list[i].text;
    }
    EXPECT_EQ(joined, text);
    // The text starts at byte 2, behind ESC E, so the second piece has this offset only if the
    // first was filled to the limit.
    EXPECT_EQ(r.list[2].offset, 2 + prep::PclFilter::kTextPiece);
}

TEST(ReaderOffsets, CommandsAndPlacesByByteOffset)
{
    // The device control takes bytes 0 to 2 and IN; bytes 3 to 5. The line end and two blanks are
    // 6 to 8, which puts PA at 9, LB at 15 and, after its two letters, the ESC at 19.
    const Reading r = read_bytes("\x1b.Y"
                                 "IN;\n  PA1,1;LBab\x1b%0A");
    ASSERT_EQ(r.list.size(), 4u);
    EXPECT_EQ(r.list[0].offset, 3u);   // IN after the 3-byte device control
    EXPECT_EQ(r.list[1].offset, 9u);   // PA
    EXPECT_EQ(r.list[2].offset, 15u);  // LB
    EXPECT_EQ(r.list[3].offset, 19u);  // the ESC of ESC%0A
    ASSERT_EQ(r.malformed.size(), 1u);
    // An unfinished label is reported where its command starts, not at byte 19 where the escape
    // cut it off.
    EXPECT_EQ(r.malformed[0].first, 15u);  // the label not terminated
}

// A long list is handed on in parts, each a whole number of points, that
// together hold every number in order.
TEST(ReaderBounds, LongListsInParts)
{
    const std::size_t pairs = prep::Reader::kMaxParameters;  // two parts' worth
    std::string bytes = "PD";
    // Writes the numbers 0, 1, 2 and so on, twice the limit in all, so both parts come out full
    // and the last number shows that none was lost.
    for (std::size_t i = 0; i < 2 * pairs; ++i)
        bytes += std::to_string(i) + ",";
    bytes += ";SP1;";
    const Reading r = read_bytes(bytes);
    ASSERT_EQ(r.list.size(), 3u);
    EXPECT_FALSE(r.list[0].continued);
    EXPECT_TRUE(r.list[1].continued);
    EXPECT_STREQ(r.list[1].name, "PD");
    // A continued part keeps the offset of the command it belongs to, here byte 0, and not that of
    // its own first number.
    EXPECT_EQ(r.list[1].offset, 0u);
    EXPECT_EQ(r.list[0].params.size(), prep::Reader::kMaxParameters);
    EXPECT_EQ(r.list[1].params.size(), prep::Reader::kMaxParameters);
    EXPECT_EQ(r.list[1].params.back(), 2.0 * pairs - 1);
    EXPECT_EQ(r.commands.substr(r.commands.size() - 4), "SP1;");
    // Splitting a list loses nothing, so it isn't reported, unlike the cuts in
    // OtherListsAndTextsAreCut.
    EXPECT_TRUE(r.malformed.empty());
}

TEST(ReaderBounds, LongEncodedPolylineInParts)
{
    std::string bytes = "PE:\xc3";
    // Ten points over the limit for one part, so a second part is needed however the pen select is
    // counted.
    const std::size_t points = prep::Reader::kMaxSteps + 10;
    for (std::size_t i = 0; i < points; ++i)
        bytes += "\xc1\xc2";  // (1,-1)
    bytes += ";";
    const Reading r = read_bytes(bytes);
    ASSERT_EQ(r.list.size(), 2u);
    EXPECT_TRUE(r.list[1].continued);
    // The pen select is a step of its own, hence one more than the points.
    EXPECT_EQ(r.list[0].steps.size() + r.list[1].steps.size(), points + 1);
    EXPECT_EQ(r.list[1].steps.back().x, 1);
    EXPECT_EQ(r.list[1].steps.back().y, -1);
    EXPECT_TRUE(r.malformed.empty());
}

// 7-bit data and fractional bits hold for the whole PE, across the parts
// it is handed on in.
TEST(ReaderBounds, LongEncodedPolylineKeepsItsModeAcrossParts)
{
    // "7": base 32 in 7-bit bytes; ">a": one fractional bit; each "cb" is
    // then (2, -1) halved.
    std::string bytes = "PE7>a";
    // Enough points for a second part, where a lost mode would show: without the fractional bit a
    // pair would read as 2,-1, and in base 64 a c would be a low digit waiting for more.
    const std::size_t points = prep::Reader::kMaxSteps + 10;
    for (std::size_t i = 0; i < points; ++i)
        bytes += "cb";
    bytes += ";SP1;";
    const Reading r = read_bytes(bytes);
    ASSERT_EQ(r.list.size(), 3u);
    EXPECT_TRUE(r.list[1].continued);
    std::size_t seen = 0, wrong = 0;
    for (std::size_t i = 0; i < 2; ++i)
        for (const prep::PolylineStep &s : r.list[i].steps) {
            ++seen;
            // Bad steps are added up instead of checked one by one, so a failure gives a single
            // number and not thousands of messages.
            wrong += s.kind != prep::PolylineStep::Point || s.x != 1 || s.y != -0.5;
        }
    EXPECT_EQ(seen, points);
    EXPECT_EQ(wrong, 0u);
    EXPECT_STREQ(r.list[2].name, "SP");
    EXPECT_TRUE(r.malformed.empty());
}

TEST(ReaderBounds, OtherListsAndTextsAreCut)
{
    std::string bytes = "UC";
    // Five numbers more than the limit. UC, unlike PD, isn't handed on in parts: the excess is
    // dropped and the command stays a single entry in the list.
    for (std::size_t i = 0; i < prep::Reader::kMaxParameters + 5; ++i)
        bytes += "1,";
    // The label is 7 bytes too long. What is cut must still be read up to the ETX, or the rest of
    // the x's would be taken for commands and SP1 would not come third.
    bytes += ";LB" + std::string(prep::Reader::kMaxText + 7, 'x') + "\x03SP1;";
    const Reading r = read_bytes(bytes);
    ASSERT_EQ(r.list.size(), 3u);
    EXPECT_EQ(r.list[0].params.size(), prep::Reader::kMaxParameters);
    EXPECT_EQ(r.list[1].text.size(), prep::Reader::kMaxText);
    EXPECT_STREQ(r.list[2].name, "SP");
    // One report for the cut list and one for the cut text.
    EXPECT_EQ(r.malformed.size(), 2u);
}

}  // namespace

namespace {

constexpr std::size_t kBlock = 64 * 1024;  // the reader's input block

// `n` bytes of commands that read as PU; each.
std::string filler(std::size_t n)
{
    std::string s;
    while (s.size() + 3 <= n)
        s += "PU;";
    // The one or two bytes that don't fit a whole PU; become blanks, which the reader skips, so
    // the length is exact: filler(8) is two commands and two blanks.
    s.append(n - s.size(), ' ');
    return s;
}

// Counts entries of the list, so each part of a split command would count, unlike counts() in the
// corpus tests.
int count_of(const Reading &r, const char *name)
{
    int n = 0;
    for (const prep::Command &c : r.list)
        n += std::strcmp(c.name, name) == 0;
    return n;
}

}  // namespace

// Escape sequences, PJL lines and mnemonics read the same wherever a block
// of input ends inside them.
TEST(ReaderInput, SequencesAcrossTheEndOfABlock)
{
    // Puts a UEL, a PJL line, a device control, a label with its own terminator, a reset, a raster
    // row and a mode switch in a row. The PA; after *b3W is the row's three bytes and must not
    // show up as a command.
    const std::string tail = "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\n\x1b.I81;;17:DT#,0;LBab#\x1b"
                             "E\x1b*b3WPA;\x1b%1BSP2;";
    // At shift 0 the tail ends exactly with the first block; each step moves it one byte on, until
    // at tail.size() it starts the second block. The block's end thus falls once before each byte
    // of the tail, and the last two shifts put it wholly past that end.
    for (std::size_t shift = 0; shift <= tail.size() + 2; ++shift) {
        SCOPED_TRACE(shift);
        const std::size_t head = kBlock - tail.size() + shift;
        const Reading r = read_bytes(filler(head) + tail);
        EXPECT_TRUE(r.malformed.empty());
        // Starts with the filler's last PU;, so a stray command between filler and tail would
        // show. The PJL line and the device control leave nothing behind.
        const std::string last = "PU;<reset>DT0\"#\";LB\"ab#\";<reset><*b3W><B1>SP2;";
        ASSERT_GE(r.commands.size(), last.size());
        EXPECT_EQ(r.commands.substr(r.commands.size() - last.size()), last);
        // Dividing drops the filler's trailing blanks, which are no commands. A PU lost or doubled
        // where the blocks meet would change this count.
        EXPECT_EQ(count_of(r, "PU"), static_cast<int>(head / 3));
    }
}

// A label running to the end of a file that ends its labels at line ends is
// read again from its start, also when that start has left the buffer.
TEST(ReaderInput, LabelsReadAgainFromFarBack)
{
    std::string bytes = "PA1,1;LBfirst\n";
    // These lines hold no ETX, so the search for the end of the first label runs through them to
    // the end of the file. They come to about 143000 bytes, more than the two blocks (131072)
    // asserted below, so the label's start is no longer in memory when the reader goes back to it.
    for (int i = 0; i < 14000; ++i)
        bytes += "PU" + std::to_string(i) + ",1;\n";
    bytes += "LBlast\n";
    ASSERT_GT(bytes.size(), 2 * kBlock);
    const Reading r = read_bytes(bytes);
    ASSERT_EQ(count_of(r, "LB"), 2);
    EXPECT_EQ(r.list[1].text, "first");
    EXPECT_EQ(r.list.back().text, "last");
    EXPECT_EQ(count_of(r, "PU"), 14000);
    // One report, at the first LB (byte 6), stands for the whole file: once labels are known to
    // end at line ends, "last" is read without another.
    ASSERT_EQ(r.malformed.size(), 1u);
    EXPECT_EQ(r.malformed[0].first, 6u);
}

// From a pipe, which can't be read again, such a label is what it is.
TEST(ReaderInput, LabelToTheEndOfAPipe)
{
    const std::string bytes = "PA1,1;LBfirst\nPU2,2;\nLBlast\n";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Written whole before anything reads; so few bytes fit in the pipe's buffer, so the call
    // doesn't block.
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The writing end must be closed first, or the reader would wait for more input and never see
    // the end.
    close(fds[1]);
    std::FILE *f = fdopen(fds[0], "rb");
    ASSERT_NE(f, nullptr);
    const Reading r = preptest::read_stream(f);
    // Closes the pipe's reading end too, since fdopen handed that descriptor to the stream.
    std::fclose(f);
    EXPECT_FALSE(r.failed);
    // With no way back, the first label keeps the rest of the input, line ends and the later
    // commands included, so PU and the second LB are text here.
    EXPECT_EQ(r.commands, "PA1,1;LB\"first\nPU2,2;\nLBlast\n\";");
    ASSERT_EQ(r.malformed.size(), 1u);
    EXPECT_EQ(r.malformed[0].second, "label not terminated");
}
