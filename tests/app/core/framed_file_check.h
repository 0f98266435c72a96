// Checks of the files written in the varnel.cfg form: the framed banner and end block by
// their rules, and the sections of varnel.cfg as its format lays them out.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnel {

inline std::vector<std::string> split_crlf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
  return lines;
}

// The texts a file's banner shows, in order, and the text of its end block.
struct FrameTexts {
  std::vector<std::string> banner;
  std::string end;
};

inline FrameTexts config_frame(const std::string& date) {
  return {{"Varnel Configuration File", "File Name:  varnel.cfg", "Version:  2.1", "Date:  " + date,
           "FILE DESCRIPTION:", "This file contains configuration information and instrument",
           "settings for the Calder, Pellam, and Brask.", "WARNING: THIS FILE IS CRITICAL TO PROPER OPERATION.",
           "ALWAYS USE CAUTION WHEN EDITING THIS FILE.", "Configuration Data"},
          "End of Configuration Data"};
}

// Checks the banner and end block by their rules (framed lines of one width, the texts in
// order) and returns the sections between them (lines ended by LF).
inline std::string check_frame_and_take_sections(const std::string& text, const FrameTexts& frame) {
  const auto lines = split_crlf(text);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "a bare LF";
  std::size_t i = 0;
  const std::size_t width = lines.at(0).size();
  const auto& banner_texts = frame.banner;
  std::size_t next_text = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    const std::string& l = lines[i];
    EXPECT_EQ(l.size(), width) << l;
    if (l.find_first_not_of('*', 1) == std::string::npos) {
      EXPECT_EQ(l[0], ';');
      continue;
    }
    EXPECT_EQ(l.substr(0, 4), ";***") << l;
    EXPECT_EQ(l.substr(l.size() - 3), "***") << l;
    if (next_text < banner_texts.size() && l.find(banner_texts[next_text]) != std::string::npos) ++next_text;
  }
  EXPECT_EQ(next_text, banner_texts.size())
      << "banner text missing: " << banner_texts[next_text % banner_texts.size()];
  EXPECT_LT(i, lines.size());
  ++i;  // the empty line after the banner
  std::string sections;
  const std::size_t end_block = lines.size() - 3;
  for (; i < end_block; ++i) sections += lines[i] + "\n";
  EXPECT_EQ(lines[end_block].find_first_not_of('*', 1), std::string::npos);
  EXPECT_NE(lines[end_block + 1].find(frame.end), std::string::npos);
  EXPECT_EQ(lines[end_block + 1].substr(0, 4), ";***");
  EXPECT_EQ(lines[end_block + 2], lines[end_block]);
  return sections;
}

inline std::string check_frame_and_take_sections(const std::string& text, const std::string& date) {
  return check_frame_and_take_sections(text, config_frame(date));
}

// The sections of varnel.cfg as its format lays them out (lines ended by LF); every line
// ending in "=" is a key line.
inline constexpr char kConfigLayout[] = R"([APP MODE]
App Mode=
0-Static; 1-Dynamic

[Calder]
Calder Comm Port=
Calder Baud Rate=
Calder Data Bits=
Calder Parity=
Calder Stop Bits=

Calder Port=

Calder SN=
Calder Exp=

[Brask]
Brask Comm Port=
Brask Baud Rate=
Brask Data Bits=
Brask Parity=
Brask Stop Bits=

Brask Port=

Brask SN=
Brask Exp=

Brask Top Direct Cable Loss=
Brask Bottom Direct Cable Loss=
Brask Top Antenna Cable Loss=
Brask Bottom Antenna Cable Loss=

[Pellam]
Pellam Comm Port=
Pellam Baud Rate=
Pellam Data Bits=
Pellam Parity=
Pellam Stop Bits=

Pellam IP Address=

Pellam SBAS=

Pellam SN=
Pellam Exp=

Pellam Port=
Pellam RF Level=

Pellam Delay Time=

Pellam Test Distance=
Pellam Test Speed=

Pellam Bearing=

Pellam Clock=
Pellam Month=
Pellam Day=
Pellam Year=
Pellam Hour=
Pellam Minute=
Pellam Second=

Pellam Position Source=
0-None; 1-Pellam

[Report Format]
Report Format=
0=FAA Format or 1=Category Format

[Aircraft Summary]
Operator=
Type=
Engine=
Certification=
Airworthiness=
CertDate=
Expiration=
Classification=
Make=
Year=
Model=
Serial=
Registration=
Owner=
Street=
Street2=
City=
State=
Zip=

Military=
Flight ID=
Tail Number=

[ATC Generator]
ATC Generator=

[Filter Enable]
Filter Enable=

[Setting]
Static Auto Config=
Dynamic Auto Config=

Position Format=
0-DD.DDDDD; 1-DD MM.MMM; 2-DD MM SS.SS

Auto Scroll=

Dynamic Intervention=
0-Show; 1-Do not show

[Position Reference]
Longitude Reference=
Latitude Reference=
Altitude Reference=

)";

// The layout with the values by key; a key not given keeps an empty value (an empty text).
// Every key given must be one of the layout.
inline std::string expected_config_sections(
    std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  std::set<std::string_view> used;
  const std::string_view layout = kConfigLayout;
  for (std::size_t start = 0, end; start < layout.size(); start = end + 1) {
    end = layout.find('\n', start);
    const std::string_view line = layout.substr(start, end - start);
    out += line;
    if (line.ends_with('=')) {
      const std::string_view key = line.substr(0, line.size() - 1);
      for (const auto& [k, v] : values) {
        if (k == key) {
          out += v;
          used.insert(k);
        }
      }
    }
    out += '\n';
  }
  for (const auto& value : values) EXPECT_TRUE(used.count(value.first)) << "no such key: " << value.first;
  return out;
}

}  // namespace varnel
