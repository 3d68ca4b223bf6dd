#ifndef NAMESCORE_PYTHON_PAIR_CALLS_H_
#define NAMESCORE_PYTHON_PAIR_CALLS_H_

#include <pybind11/pybind11.h>

namespace namescore::python {

// Adds the calls of pairs to the module: the pairs above a cutoff, the
// duplicates of one list, their groups and the scores of two lists row by
// row, each returning numpy arrays.
void AddPairCalls(pybind11::module_& module);

}  // namespace namescore::python

#endif  // NAMESCORE_PYTHON_PAIR_CALLS_H_
