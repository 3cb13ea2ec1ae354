// `expect class price CUSTOMER ARTICLE discount TEXT`, `... net AMOUNT` or `... nothing`: what the customer's discount
// class, or its group's, gives the article, as a document asks for it. The net price is the one in euro.
#include "app/archives/articles.h"
#include "tests/driver/scenario.h"

namespace {

const Verb expect_class_price("expect class price", "CUSTOMER ARTICLE discount|net|nothing [VALUE]",
                              [](Workstation& station, const Words& words) {
                                  Driver& driver = station.driver();
                                  if (words.size() < 3 || (words[2] != "nothing" && words.size() < 4))
                                      return driver.fail(
                                          "expect class price CUSTOMER ARTICLE discount TEXT, net AMOUNT or nothing");
                                  ClassPrice price;
                                  driver.call([&] { price = find_class_price(Text<16>(words[1]), Text<6>(words[0])); });
                                  const std::string what = "the class price of " + words[1] + " for " + words[0];
                                  const auto answer = [](ClassPrice::Answer answer) -> std::string {
                                      switch (answer) {
                                          case ClassPrice::Discount: return "discount";
                                          case ClassPrice::NetPrice: return "net";
                                          default: return "nothing";
                                      }
                                  };
                                  expect_equal(driver, what, answer(price.answer), words[2]);
                                  if (words[2] == "discount")
                                      expect_equal(driver, what, std::string(price.discount.trimmed()), words[3]);
                                  else if (words[2] == "net")
                                      expect_amount(driver, what, price.net_price.second, words[3]);
                              });

} // namespace
