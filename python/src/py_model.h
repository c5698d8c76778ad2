#pragma once
// The model object of tremo._core, shared by the fields layer (tremo_core.cpp) and the
// evaluations (tremo_engine.cpp).
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "model/model.h"

namespace tremo::python {

// The model the Python object holds: one parameter set, never changed once made (replace()
// makes another).
struct PyModel {
  std::shared_ptr<const Model> ps;
  std::string path;
  bool time_domain = false;
  std::vector<std::string> notices;  // console notices of the reader (nslope adjusted)
};

// The console text of a stop (ProgramStop) as one sentence: the message of tremo.TremoError.
std::string stop_sentence(const std::string& console);

// The evaluations of the model (_fas, _rv, _td) and the response spectrum of a record.
void add_engine_methods(pybind11::module_& m, pybind11::class_<PyModel>& model);

// Random vibration on any Fourier spectrum (_rvt, _rvt_names).
void add_rvt_functions(pybind11::module_& m);

}  // namespace tremo::python
