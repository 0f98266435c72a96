// Checks a varnel.cfg text by the rules of its banner and end block and returns the
// sections between them (lines ended by LF), for comparison with a hand-written text.
#pragma once

#include <gtest/gtest.h>

#include <string>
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

// Checks the banner and end block by their rules (framed lines of one width, the texts in
// order) and returns the sections between them.
inline std::string check_frame_and_take_sections(const std::string& text, const std::string& date) {
  const auto lines = split_crlf(text);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "a bare LF";
  std::size_t i = 0;
  const std::size_t width = lines.at(0).size();
  const std::vector<std::string> banner_texts = {"Varnel Configuration File",
                                                 "File Name:  varnel.cfg",
                                                 "Version:  2.1",
                                                 "Date:  " + date,
                                                 "FILE DESCRIPTION:",
                                                 "This file contains configuration information and instrument",
                                                 "settings for the Calder, Pellam, and Brask.",
                                                 "WARNING: THIS FILE IS CRITICAL TO PROPER OPERATION.",
                                                 "ALWAYS USE CAUTION WHEN EDITING THIS FILE.",
                                                 "Configuration Data"};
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
  EXPECT_EQ(next_text, banner_texts.size()) << "banner text missing: " << banner_texts[next_text % 10];
  EXPECT_LT(i, lines.size());
  ++i;  // the empty line after the banner
  std::string sections;
  const std::size_t end_block = lines.size() - 3;
  for (; i < end_block; ++i) sections += lines[i] + "\n";
  EXPECT_EQ(lines[end_block].find_first_not_of('*', 1), std::string::npos);
  EXPECT_NE(lines[end_block + 1].find("End of Configuration Data"), std::string::npos);
  EXPECT_EQ(lines[end_block + 1].substr(0, 4), ";***");
  EXPECT_EQ(lines[end_block + 2], lines[end_block]);
  return sections;
}

}  // namespace varnel
