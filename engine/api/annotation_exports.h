// The exports that read and edit the annotations of an open document, and
// the host's copy of one annotation entry with its note text.
#pragma once

#include <cstdint>

#include "engine/query/browse/annotations.h"

extern "C" {
void Get_Annotation_Index_Page(int32_t handle, int16_t* count, char* page, char* graphic, char* message_buffer);
void Get_Annotation_Entry(int32_t handle, int16_t index, brev::engine::Annotation_Item* entry, char* message_buffer);
void Set_Annotation_Entry(int32_t handle, int16_t index, const brev::engine::Annotation_Item* entry,
                          char* message_buffer);
int32_t Get_Annotations_Changed_Status(int32_t handle, char* file, char* message_buffer);
void Write_Back_Annotations(int32_t handle, char* message_buffer);
void Get_Annotation_Entry_Text(const brev::engine::Annotation_Item* entry, char* text, char* message_buffer);
void Set_Annotation_Entry_Text(brev::engine::Annotation_Item* entry, const char* text, char* message_buffer);
}
