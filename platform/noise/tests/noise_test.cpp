#include <gtest/gtest.h>

#include "noise/noise.h"

TEST(Noise, ReportsExactlyTheWordsAddedSinceTheLastClear) {
  clear_noise();
  EXPECT_EQ(index_noise("THE"), 1);
  EXPECT_EQ(index_noise("of  "), 2);  // trailing blanks are not part of the word
  EXPECT_NE(is_noise("THE"), 0);
  EXPECT_NE(is_noise("OF"), 0);
  EXPECT_NE(is_noise("the"), 0);
  EXPECT_EQ(is_noise("THEM"), 0);
  EXPECT_EQ(is_noise("TH"), 0);
  EXPECT_EQ(is_noise(""), 0);

  clear_noise();
  EXPECT_EQ(is_noise("THE"), 0);
  EXPECT_EQ(index_noise("AND"), 1);
  EXPECT_NE(is_noise("AND"), 0);
  EXPECT_EQ(is_noise("OF"), 0);
}

TEST(Noise, AccentedLettersFoldLikeTheRestOfThe1252Alphabet) {
  clear_noise();
  index_noise("\xe9t\xe9");  // "été"
  EXPECT_NE(is_noise("\xc9T\xc9"), 0);
  // The letters of the code page outside the accented block: š œ ž ÿ.
  index_noise("\x9a\x9c\x9e\xff");
  EXPECT_NE(is_noise("\x8a\x8c\x8e\x9f"), 0);
}
