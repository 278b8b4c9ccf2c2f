// The record files and their fields together, for the sources that read
// records: the files by the layouts' list (layouts/record_file.h: kConf, kDocs,
// kFile …), the fields by the dictionary's names (core/dictionary_fields.h) and,
// for the few places without a name, core::FieldAt.
#pragma once

#include "core/dictionary_fields.h"
#include "core/field_at.h"
