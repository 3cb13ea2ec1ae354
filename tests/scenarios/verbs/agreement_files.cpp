// `write agreement file PATH COUNT ARTICLE [LINE...]`: a supplier's file of framework-agreement rows as another
// program writes it: the tag line, COUNT lines of the article whose alternative code is ARTICLE, with the quantities 1
// to COUNT, the purchase price 10,00 and the sale price 12,50, then each LINE with "|" for each TAB; the lines are
// ended by LF, and the last one by nothing.
#include "tests/driver/scenario.h"
#include "tests/support/sandbox.h"

#include <algorithm>

namespace {

const Verb write_agreement_file("write agreement file", "PATH COUNT ARTICLE [LINE...]",
                                [](Workstation& station, const Words& words) {
                                    if (words.size() < 3)
                                        return station.driver().fail("the file needs its path, count and article");
                                    std::string content = "ACQD";
                                    const int count = std::stoi(words[1]);
                                    for (int n = 1; n <= count; ++n)
                                        content += "\n" + words[2] + "\t" + std::to_string(n) + "\t10,00\t12,50";
                                    for (std::size_t n = 3; n < words.size(); ++n) {
                                        std::string line = words[n];
                                        std::ranges::replace(line, '|', '\t');
                                        content += "\n" + line;
                                    }
                                    write_file(words[0], content);
                                });

} // namespace
