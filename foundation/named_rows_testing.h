#ifndef KNOBFLIP_FOUNDATION_NAMED_ROWS_TESTING_H
#define KNOBFLIP_FOUNDATION_NAMED_ROWS_TESTING_H

#include <gtest/gtest.h>

#include <string>

/// Names each row of a table of test cases after its `name`, the last argument of
/// INSTANTIATE_TEST_SUITE_P. Each row type also gets a PrintTo beside it that prints the name, so
/// that the test lists show the row rather than its bytes.
struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.name;
  }
};

#endif
