/*
 * Gives storage to the global field descriptors and ties them to the data dictionary through one
 * table. Each table row holds a data file number, a field name and the address of the matching
 * descriptor, so code that walks the rows reaches a descriptor without knowing its C++ name, while
 * other code can use the global directly; both see the same object. The descriptors are defined
 * without initialisers and start default-constructed. Adding a field takes three matching edits:
 * the definition, a row at the place the layout order demands, and the array bound of 772.
 */
#include "core/dictionary_fields.h"

#include "dictionary_slots.h"

namespace brev::core {

// Data file 1 owns rows 0 to 14 of kDictionarySlots, counting from zero. The definitions stand in
// the same order as the rows, so this one pairs with row 0 and the last, RULE_database, with row
// 771. Keeping both lists in step makes a missed row easy to spot.
FieldDescriptor FACT_file_no;
// The bound 772 equals the number of definitions. A row too many fails to compile, but a row too
// few compiles and leaves a value-initialised entry at the end, whose descriptor address is null.
FieldDescriptor FACT_doc_no;
FieldDescriptor FACT_date_due;
// The row text is the C++ name without its prefix and first underscore, so FACT_date_completed is
// listed as "date_completed" under data file 1. The compiler does not check that link between
// string and identifier, so a rename has to touch both.
FieldDescriptor FACT_date_completed;
// The names priority, required, type, hours_budgeted, ao_no and follows occur again in data file
// 20 under the SACT prefix. Those are separate objects, and a change to one set does not reach the
// other.
FieldDescriptor FACT_priority;
FieldDescriptor FACT_required;
FieldDescriptor FACT_delegator;
// Twelve data files have a field named "ao_no". Each has its own descriptor, because the same name
// in another layout may differ in its attributes.
FieldDescriptor FACT_ao_no;
FieldDescriptor FACT_date_allocated;
FieldDescriptor FACT_part_no;
FieldDescriptor FACT_type;
FieldDescriptor FACT_hours_budgeted;
FieldDescriptor FACT_hours_used;
FieldDescriptor FACT_follows;
FieldDescriptor FACT_days_after;
// Data file 2 fills rows 15 to 24. The bare name "no" turns up in thirteen data files, so a field
// is identified by file number and name together, here 2 and "no".
FieldDescriptor AO_no;
FieldDescriptor AO_name;
// A name made of x and a number tells nothing about the content. Its spelling still matters,
// because the row text "x44" repeats it and has to change with it.
FieldDescriptor AO_x44;
FieldDescriptor AO_x48;
FieldDescriptor AO_x54;
FieldDescriptor AO_org_unit;
FieldDescriptor AO_email;
// The name "sec" is listed for thirteen data files, this being the first. A search by name alone
// would stop here for all of them, so the file number has to be compared too.
FieldDescriptor AO_sec;
FieldDescriptor AO_x186;
FieldDescriptor AO_address_book;
// Data file 3 fills rows 25 to 39. Its number comes from the rows alone; the prefix AUD carries no
// number, so the table is the place to look up which file a prefix belongs to.
FieldDescriptor AUD_subject;
FieldDescriptor AUD_no;
FieldDescriptor AUD_date;
// Date, combined date_time and time are three descriptors in rows 27, 28 and 29. Setting up one
// does not set up the others, even where the names suggest an overlap.
FieldDescriptor AUD_date_time;
FieldDescriptor AUD_time;
FieldDescriptor AUD_user_id;
// Shares the row text "doc_no" with FACT_doc_no. The file numbers 3 and 1 keep the two rows apart.
FieldDescriptor AUD_doc_no;
FieldDescriptor AUD_x66;
FieldDescriptor AUD_ao_no;
FieldDescriptor AUD_x76;
FieldDescriptor AUD_x77;
FieldDescriptor AUD_x81;
FieldDescriptor AUD_category;
FieldDescriptor AUD_part_no;
FieldDescriptor AUD_action;
// Data file 4 fills rows 40 to 46.
FieldDescriptor BUP_file_no;
FieldDescriptor BUP_date;
FieldDescriptor BUP_ao_no;
// A second date beside BUP_date, at row 43 against row 41. Both addresses have the same pointer
// type, so a row that named the wrong one would still compile.
FieldDescriptor BUP_date2;
// The text "x38" is used again in data file 16 for MOVE_x38, so the name is unique only within its
// own file number.
FieldDescriptor BUP_x38;
FieldDescriptor BUP_part_no;
FieldDescriptor BUP_reason;
// Data file 5 has just two rows, 47 and 48. A short group follows the same rule as a long one:
// year stands before month because row order follows the layout.
FieldDescriptor CAL_year;
FieldDescriptor CAL_month;
// Data file 6 fills rows 49 to 77.
FieldDescriptor CODE_type;
FieldDescriptor CODE_key;
FieldDescriptor CODE_code;
// Four description entries stand together in rows 52 to 55: description50, description,
// description_copy and description400. They are told apart by the full name, so matching on the
// leading word "description" would not be enough.
FieldDescriptor CODE_description50;
FieldDescriptor CODE_description;
// A descriptor of its own at row 54, not an alias of CODE_description at row 53. C++ copies
// nothing between the two, so whatever fills them has to handle both.
FieldDescriptor CODE_description_copy;
FieldDescriptor CODE_description400;
// The partner CODE_switches2 is not the next row: this one is row 56 and the other row 63.
// Stepping one row on from here reaches reply_period instead.
FieldDescriptor CODE_switches1;
FieldDescriptor CODE_reply_period;
FieldDescriptor CODE_cycle;
FieldDescriptor CODE_remarks;
FieldDescriptor CODE_x85;
FieldDescriptor CODE_letter;
FieldDescriptor CODE_action_sheet;
FieldDescriptor CODE_switches2;
FieldDescriptor CODE_calculation_type;
// The part after the second underscore belongs to the field name, so the row text is "x336_10".
// Only the text up to the first underscore is the prefix.
FieldDescriptor CODE_x336_10;
// Rows 66 and 67 hold retention_period1 and retention_period2, with period_length right after them
// as a separate entry.
FieldDescriptor CODE_retention_period1;
FieldDescriptor CODE_retention_period2;
FieldDescriptor CODE_period_length;
FieldDescriptor CODE_sentence;
FieldDescriptor CODE_custody;
FieldDescriptor CODE_time_since;
// The texts "x409" and "x410" are listed for data file 6 and again for data file 7, as CONF_x409
// and CONF_x410. Without the file number, a lookup for the CONF pair would find these first.
FieldDescriptor CODE_x409;
FieldDescriptor CODE_x410;
FieldDescriptor CODE_source;
FieldDescriptor CODE_x432;
FieldDescriptor CODE_x433;
FieldDescriptor CODE_sec;
// Data file 7 fills rows 78 to 184. Its 107 descriptors make it the largest group in the table.
FieldDescriptor CONF_key;
// Row 79, right after CONF_key at row 78. The two are independent objects with their own row text,
// "key" and "key_copy", so both rows have to stay.
FieldDescriptor CONF_key_copy;
// Names starting with x3_ are spread over two places: this one at row 80 and six more at rows 86
// to 91. The five caption entries lie between them, in rows 81 to 85.
FieldDescriptor CONF_x3_1;
// Five caption entries in a row, in the order file, doc, box, space and ext. The order is that of
// the layout and not the order of the data file numbers, where DOCS is 10 and FILE is 13.
FieldDescriptor CONF_file_captions;
FieldDescriptor CONF_doc_captions;
FieldDescriptor CONF_box_captions;
FieldDescriptor CONF_space_captions;
FieldDescriptor CONF_ext_captions;
FieldDescriptor CONF_x3_49;
// Stands at row 87 beside CONF_x3_49 at row 86. The suffix is needed because two globals in one
// namespace cannot share a name, and the row text carries it as well.
FieldDescriptor CONF_x3_49_copy;
FieldDescriptor CONF_x3_50;
FieldDescriptor CONF_x3_65;
FieldDescriptor CONF_x3_78;
FieldDescriptor CONF_x3_255;
FieldDescriptor CONF_file_no_template;
FieldDescriptor CONF_x24;
// The text "x30" also occurs in data files 24, 29, 56 and 63. Equal x-names in different files do
// not point to a common meaning.
FieldDescriptor CONF_x30;
FieldDescriptor CONF_x34;
FieldDescriptor CONF_x37;
// The doc and file index sizes are neighbours at rows 97 and 98, while CONF_box_index_size stands
// much later, at row 167. Code that treats the three as one block of rows would read the wrong
// fields.
FieldDescriptor CONF_doc_index_size;
FieldDescriptor CONF_file_index_size;
FieldDescriptor CONF_x59;
FieldDescriptor CONF_x60;
FieldDescriptor CONF_x376;
FieldDescriptor CONF_last_audit_no;
FieldDescriptor CONF_email_notices;
FieldDescriptor CONF_x385;
FieldDescriptor CONF_x386;
FieldDescriptor CONF_x387;
FieldDescriptor CONF_x390;
FieldDescriptor CONF_dmslog_seq;
FieldDescriptor CONF_x401;
// Same row text as CODE_x409, but under data file 7. The identifier prefix keeps the globals apart
// in C++, and the file number keeps the rows apart in the table.
FieldDescriptor CONF_x409;
FieldDescriptor CONF_x410;
FieldDescriptor CONF_x411;
FieldDescriptor CONF_x415;
FieldDescriptor CONF_x419;
FieldDescriptor CONF_x420;
FieldDescriptor CONF_working_days;
FieldDescriptor CONF_x436;
FieldDescriptor CONF_x437;
FieldDescriptor CONF_x438;
FieldDescriptor CONF_title_heading;
// The ext_label_left entry at row 121 is separated from ext_label_top at row 124 by
// important_words and x493. Only ext_form_height and ext_flags follow the top label directly.
FieldDescriptor CONF_ext_label_left;
FieldDescriptor CONF_important_words;
FieldDescriptor CONF_x493;
FieldDescriptor CONF_ext_label_top;
FieldDescriptor CONF_ext_form_height;
FieldDescriptor CONF_ext_flags;
// Its counterpart for docs, CONF_doc_hide_flags, sits at row 171, well away from this one at row
// 127.
FieldDescriptor CONF_file_hide_flags;
FieldDescriptor CONF_x803;
FieldDescriptor CONF_x813;
FieldDescriptor CONF_x819;
FieldDescriptor CONF_startup_switch;
// The three pick_ entries end in media_type, format and originating_org, names that are also
// fields of data files 10 and 57. The pick_ part belongs to the row text, so these are looked up
// as "pick_media_type" and so on.
FieldDescriptor CONF_pick_media_type;
FieldDescriptor CONF_pick_format;
FieldDescriptor CONF_pick_originating_org;
FieldDescriptor CONF_sort_limit;
FieldDescriptor CONF_x847;
FieldDescriptor CONF_audit_warning_no;
FieldDescriptor CONF_x865;
FieldDescriptor CONF_sound_alike;
FieldDescriptor CONF_show_internal_no;
FieldDescriptor CONF_min_word_length;
FieldDescriptor CONF_conflation;
FieldDescriptor CONF_synonyms;
FieldDescriptor CONF_x871;
FieldDescriptor CONF_x872;
FieldDescriptor CONF_x873;
FieldDescriptor CONF_x874;
FieldDescriptor CONF_x875;
FieldDescriptor CONF_x895;
FieldDescriptor CONF_x896;
FieldDescriptor CONF_x897;
FieldDescriptor CONF_x898;
FieldDescriptor CONF_x899;
FieldDescriptor CONF_x900;
FieldDescriptor CONF_x901;
// A different entry from CONF_regno_template: the flag is at row 156 and the template at row 160,
// with three other fields between audit and the template counted in.
FieldDescriptor CONF_regno_flag;
FieldDescriptor CONF_audit;
FieldDescriptor CONF_x904;
FieldDescriptor CONF_x905;
FieldDescriptor CONF_regno_template;
FieldDescriptor CONF_x916;
FieldDescriptor CONF_x924;
FieldDescriptor CONF_x925;
FieldDescriptor CONF_x935;
FieldDescriptor CONF_x936;
FieldDescriptor CONF_x946;
FieldDescriptor CONF_box_index_size;
FieldDescriptor CONF_x960;
FieldDescriptor CONF_email_method;
FieldDescriptor CONF_smtp_server;
FieldDescriptor CONF_doc_hide_flags;
FieldDescriptor CONF_x1110;
FieldDescriptor CONF_x1111;
FieldDescriptor CONF_x1115;
// The five colour_ names, active to focus, are repeated in data file 24 in the same order. Here
// they take rows 175 to 179 and there rows 431 to 435, so each pair lies 256 rows apart.
FieldDescriptor CONF_colour_active;
FieldDescriptor CONF_colour_inactive;
FieldDescriptor CONF_colour_workflow;
FieldDescriptor CONF_colour_administration;
FieldDescriptor CONF_colour_focus;
FieldDescriptor CONF_date_entry;
FieldDescriptor CONF_version_switch;
FieldDescriptor CONF_x1201;
FieldDescriptor CONF_code_security;
// Closes data file 7 at row 184. A row inserted before this point moves all later rows down by
// one; the pointers stay right because each row carries its own address, but code that relied on a
// fixed row number would not.
FieldDescriptor CONF_x1204;
// Data file 8 fills rows 185 to 189.
FieldDescriptor DEPT_no;
FieldDescriptor DEPT_name;
FieldDescriptor DEPT_location;
FieldDescriptor DEPT_telephone;
FieldDescriptor DEPT_sec;
// Data file 9 fills rows 190 to 199. The name "docintno" appears in six data files: 9, 12, 57, 58,
// 59 and 64.
FieldDescriptor DOMV_docintno;
FieldDescriptor DOMV_date;
FieldDescriptor DOMV_time;
FieldDescriptor DOMV_registration;
FieldDescriptor DOMV_kind;
// The to pair comes before the from pair, rows 195 and 196 against 197 and 198. A swap of the two
// pairs would compile without a warning, because name strings and addresses are not checked
// against each other.
FieldDescriptor DOMV_to;
FieldDescriptor DOMV_to_part_no;
FieldDescriptor DOMV_from;
FieldDescriptor DOMV_from_part_no;
FieldDescriptor DOMV_left_as;
// Data file 10 fills rows 200 to 259. This entry and DOCS_x16 at row 202 have similar names but
// are two fields; here the row text is "x0_16".
FieldDescriptor DOCS_x0_16;
FieldDescriptor DOCS_file_no;
FieldDescriptor DOCS_x16;
// The plain number at row 203 and DOCS_internal_no at row 204 are separate fields. Data file 13
// makes the same split between "no" and "internal_no".
FieldDescriptor DOCS_no;
FieldDescriptor DOCS_internal_no;
FieldDescriptor DOCS_author;
FieldDescriptor DOCS_action_code;
FieldDescriptor DOCS_date;
FieldDescriptor DOCS_date_received;
FieldDescriptor DOCS_reply_due;
FieldDescriptor DOCS_reply_sent;
FieldDescriptor DOCS_x101;
FieldDescriptor DOCS_abstract;
// Three similar names need care: file_no at row 201, on_file_no at row 213 and on_file at row 228.
// Each full string leads to its own descriptor.
FieldDescriptor DOCS_on_file_no;
FieldDescriptor DOCS_barcode;
FieldDescriptor DOCS_delegator;
FieldDescriptor DOCS_major;
FieldDescriptor DOCS_retention_status;
FieldDescriptor DOCS_type;
FieldDescriptor DOCS_retention;
// The run event_date1, event_date2, active_until occurs in data files 10, 13 and 34, in that order
// in all three. The descriptors are still separate for each file.
FieldDescriptor DOCS_event_date1;
FieldDescriptor DOCS_event_date2;
FieldDescriptor DOCS_active_until;
FieldDescriptor DOCS_date_archived;
FieldDescriptor DOCS_senders_ref;
FieldDescriptor DOCS_folio;
FieldDescriptor DOCS_ao_no;
// "registration" is listed for data files 9, 10, 41 and 64.
FieldDescriptor DOCS_registration;
FieldDescriptor DOCS_on_file;
FieldDescriptor DOCS_location_note;
FieldDescriptor DOCS_routing;
// Data file 10 uses the text "file_part_no", whereas data files 1, 3, 4, 13, 16 and 41 use
// "part_no". Looking for "part_no" in file 10 finds nothing.
FieldDescriptor DOCS_file_part_no;
FieldDescriptor DOCS_x619;
FieldDescriptor DOCS_attachment_count;
FieldDescriptor DOCS_x631;
FieldDescriptor DOCS_sec;
FieldDescriptor DOCS_dump_file_name;
FieldDescriptor DOCS_dump_file_count;
FieldDescriptor DOCS_vital_record_type;
FieldDescriptor DOCS_last_review;
FieldDescriptor DOCS_record_category;
FieldDescriptor DOCS_media_type;
FieldDescriptor DOCS_format;
FieldDescriptor DOCS_permanent;
FieldDescriptor DOCS_publication_date;
FieldDescriptor DOCS_originating_org;
// Ten numbered entries in unbroken order, so supplemental n is at row 245 + n: number 1 at row 246
// and number 10 at row 255. The numbering starts at 1, which matters when a zero-based index is
// used to build the name.
FieldDescriptor DOCS_supplemental1;
FieldDescriptor DOCS_supplemental2;
FieldDescriptor DOCS_supplemental3;
FieldDescriptor DOCS_supplemental4;
FieldDescriptor DOCS_supplemental5;
FieldDescriptor DOCS_supplemental6;
FieldDescriptor DOCS_supplemental7;
FieldDescriptor DOCS_supplemental8;
FieldDescriptor DOCS_supplemental9;
FieldDescriptor DOCS_supplemental10;
// Three user codes at rows 256 to 258. Data file 13 has the same three names, with descriptors of
// their own.
FieldDescriptor DOCS_user_code1;
FieldDescriptor DOCS_user_code2;
FieldDescriptor DOCS_user_code3;
FieldDescriptor DOCS_x1125;
// Data file 11 fills rows 260 to 262. Its field names key, last_no and remarks are exactly those
// of data file 21, so a row copied between the two needs its file number and its address changed.
FieldDescriptor DSEQ_key;
FieldDescriptor DSEQ_last_no;
FieldDescriptor DSEQ_remarks;
// Data file 12 fills rows 263 to 276.
FieldDescriptor DWFL_docintno;
FieldDescriptor DWFL_status;
// After docintno and status come three blocks of four: old date, new date, authorised_by and
// reason. Block k starts at row 261 + 4k, so the blocks begin at rows 265, 269 and 273. A new
// field inside one block would break this even spacing.
FieldDescriptor DWFL_old_date1;
FieldDescriptor DWFL_new_date1;
FieldDescriptor DWFL_authorised_by1;
FieldDescriptor DWFL_reason1;
FieldDescriptor DWFL_old_date2;
FieldDescriptor DWFL_new_date2;
FieldDescriptor DWFL_authorised_by2;
FieldDescriptor DWFL_reason2;
FieldDescriptor DWFL_old_date3;
FieldDescriptor DWFL_new_date3;
FieldDescriptor DWFL_authorised_by3;
FieldDescriptor DWFL_reason3;
// Data file 13 fills rows 277 to 341.
FieldDescriptor FILE_no;
FieldDescriptor FILE_disposition;
// A separate entry ahead of the numbered title keys, at row 279. It has no number in its name, so
// a loop that builds names from 1 upwards does not reach it.
FieldDescriptor FILE_title_key_sep;
FieldDescriptor FILE_title_key1;
FieldDescriptor FILE_title_key2;
FieldDescriptor FILE_title_key3;
// Stands between title_key3 and title_key4, at row 283, which pushes title_key4 to row 284. The
// row of a title key therefore cannot be worked out from its number alone.
FieldDescriptor FILE_title_key34;
FieldDescriptor FILE_title_key4;
FieldDescriptor FILE_internal_no;
// Disposition has three descriptors in data file 13: FILE_disposition at row 278, this one at row
// 286 and FILE_l12key_disposition at row 317. They are independent objects.
FieldDescriptor FILE_l1key_disposition;
FieldDescriptor FILE_l1key_title1;
FieldDescriptor FILE_file_type;
// The titles 1 to 4 take rows 289 to 292 without a gap. They are not the title_key entries, which
// stand earlier in the same data file.
FieldDescriptor FILE_title1;
FieldDescriptor FILE_title2;
FieldDescriptor FILE_title3;
FieldDescriptor FILE_title4;
FieldDescriptor FILE_department;
FieldDescriptor FILE_location;
FieldDescriptor FILE_x356;
FieldDescriptor FILE_date_created;
FieldDescriptor FILE_date_closed;
FieldDescriptor FILE_date_archived;
// This entry and the next share the number 374 and differ only in the last digit, 4 or 6. Both row
// texts have to keep that ending, or the two fields could no longer be told apart.
FieldDescriptor FILE_x374_4;
FieldDescriptor FILE_x374_6;
FieldDescriptor FILE_old_series_no;
FieldDescriptor FILE_related_no;
FieldDescriptor FILE_description;
FieldDescriptor FILE_barcode;
FieldDescriptor FILE_x955;
FieldDescriptor FILE_x959;
FieldDescriptor FILE_trap_reason;
FieldDescriptor FILE_event_date1;
FieldDescriptor FILE_event_date2;
FieldDescriptor FILE_active_until;
FieldDescriptor FILE_series;
FieldDescriptor FILE_x1016;
FieldDescriptor FILE_retention;
// Listed as "part_no" under data file 13, at row 314.
FieldDescriptor FILE_part_no;
FieldDescriptor FILE_x1032;
FieldDescriptor FILE_foreign;
// The l12key group has three entries, disposition, title1 and title2, where the l1key group has
// two. They stand at rows 317 to 319, far from the l1key rows 286 and 287.
FieldDescriptor FILE_l12key_disposition;
FieldDescriptor FILE_l12key_title1;
FieldDescriptor FILE_l12key_title2;
FieldDescriptor FILE_x1143;
FieldDescriptor FILE_x1144;
FieldDescriptor FILE_x1146;
FieldDescriptor FILE_x1148;
FieldDescriptor FILE_x1151;
FieldDescriptor FILE_sec;
FieldDescriptor FILE_vital_record_type;
FieldDescriptor FILE_last_review;
FieldDescriptor FILE_permanent;
// Supplemental n of data file 13 is at row 328 + n, so number 1 is at row 329 and number 10 at row
// 338. The names match those of data file 10, and the distance between equal names is 83 rows.
FieldDescriptor FILE_supplemental1;
FieldDescriptor FILE_supplemental2;
FieldDescriptor FILE_supplemental3;
FieldDescriptor FILE_supplemental4;
FieldDescriptor FILE_supplemental5;
FieldDescriptor FILE_supplemental6;
FieldDescriptor FILE_supplemental7;
FieldDescriptor FILE_supplemental8;
FieldDescriptor FILE_supplemental9;
FieldDescriptor FILE_supplemental10;
// The user codes end data file 13 at rows 339 to 341. In data file 10 one more field, x1125,
// follows them, so the two groups do not end alike.
FieldDescriptor FILE_user_code1;
FieldDescriptor FILE_user_code2;
FieldDescriptor FILE_user_code3;
// Data file 14 fills rows 342 to 370.
FieldDescriptor KWTH_kind;
// One of four entries in this data file with the suffix _copy, next to those for term_no, x153 and
// x243. Each is a full descriptor with its own row, placed directly after the one it is named for.
FieldDescriptor KWTH_kind_copy;
FieldDescriptor KWTH_scope_mark;
FieldDescriptor KWTH_term;
// Four names in this group begin with scope_ before term_no is reached, and scope_note follows
// later, at row 352. The text "scope_term_no" is a different field from "term_no".
FieldDescriptor KWTH_scope_term_no;
FieldDescriptor KWTH_scope_blank_no;
FieldDescriptor KWTH_scope_blank_text;
// Rows 349, 350 and 351 hold term_no, term_no_copy and use_term_no. A search for names ending in
// term_no would also hit scope_term_no, so the whole string has to be compared.
FieldDescriptor KWTH_term_no;
FieldDescriptor KWTH_term_no_copy;
FieldDescriptor KWTH_use_term_no;
FieldDescriptor KWTH_scope_note;
FieldDescriptor KWTH_x63;
// Rows 354 to 357 alternate between an entry and its copy: x153, x153_copy, x243, x243_copy. The
// next entry, x333, has no copy, so the pattern does not carry on.
FieldDescriptor KWTH_x153;
FieldDescriptor KWTH_x153_copy;
FieldDescriptor KWTH_x243;
FieldDescriptor KWTH_x243_copy;
FieldDescriptor KWTH_x333;
FieldDescriptor KWTH_source;
FieldDescriptor KWTH_retention;
// "series" is also a field of data files 13 and 34.
FieldDescriptor KWTH_series;
FieldDescriptor KWTH_x453;
FieldDescriptor KWTH_description;
FieldDescriptor KWTH_x733;
FieldDescriptor KWTH_category_code;
FieldDescriptor KWTH_x744;
FieldDescriptor KWTH_x754;
FieldDescriptor KWTH_x764;
FieldDescriptor KWTH_sec;
FieldDescriptor KWTH_x771;
// Data file 15 fills rows 371 to 373.
FieldDescriptor LOCN_code;
FieldDescriptor LOCN_description;
FieldDescriptor LOCN_sec;
// Data file 16 fills rows 374 to 379. Apart from the row order, five of its six names, all but
// time, also occur in data file 4.
FieldDescriptor MOVE_file_no;
FieldDescriptor MOVE_date;
FieldDescriptor MOVE_time;
FieldDescriptor MOVE_ao_no;
FieldDescriptor MOVE_x38;
FieldDescriptor MOVE_part_no;
// Data file 17 fills rows 380 to 387.
FieldDescriptor ORG_unit;
FieldDescriptor ORG_entry;
FieldDescriptor ORG_text;
FieldDescriptor ORG_x50;
FieldDescriptor ORG_x54;
FieldDescriptor ORG_ao_no;
FieldDescriptor ORG_x80;
FieldDescriptor ORG_x86;
// Data file 18 fills rows 388 to 392. Here the prefix itself ends in the file number, as it does
// for PL27 and PL28, which gives a quick check of the number in the row.
FieldDescriptor PL18_x0;
FieldDescriptor PL18_x4;
FieldDescriptor PL18_file_no;
FieldDescriptor PL18_x25;
FieldDescriptor PL18_x29;
// Data file 19 fills rows 393 to 400. The text "x0" is used in fourteen data files, so it depends
// on the file number more than other names do.
FieldDescriptor PHRA_x0;
FieldDescriptor PHRA_x1;
FieldDescriptor PHRA_x7;
FieldDescriptor PHRA_x13;
FieldDescriptor PHRA_text;
FieldDescriptor PHRA_x69;
FieldDescriptor PHRA_x75;
FieldDescriptor PHRA_x95;
// Data file 20 fills rows 401 to 410.
FieldDescriptor SACT_name;
FieldDescriptor SACT_seq_no;
FieldDescriptor SACT_days;
// Row text "x14_60", at row 404. The underscore inside the name is kept, since only the prefix is
// dropped.
FieldDescriptor SACT_x14_60;
FieldDescriptor SACT_priority;
FieldDescriptor SACT_required;
FieldDescriptor SACT_type;
FieldDescriptor SACT_hours_budgeted;
FieldDescriptor SACT_ao_no;
FieldDescriptor SACT_follows;
// Data file 21 fills rows 411 to 413. SEQ and DSEQ have equal field names, and since their
// addresses have the same type, a mixed-up pointer would send one file's attributes to the other's
// descriptor.
FieldDescriptor SEQ_key;
FieldDescriptor SEQ_last_no;
FieldDescriptor SEQ_remarks;
// Data file 22 fills rows 414 to 424. Nine of its names occur again in data file 77 under AUT; no
// and address do not, as that file has address1 to address4 instead.
FieldDescriptor SNDR_no;
FieldDescriptor SNDR_name;
FieldDescriptor SNDR_address;
FieldDescriptor SNDR_salutation;
FieldDescriptor SNDR_title;
FieldDescriptor SNDR_organisation;
FieldDescriptor SNDR_phone;
FieldDescriptor SNDR_fax;
FieldDescriptor SNDR_email;
FieldDescriptor SNDR_mobile;
FieldDescriptor SNDR_portfolio;
// Data file 23 has rows 425 and 426. The text "word" is also a field of data files 25 and 55.
FieldDescriptor THES_word;
FieldDescriptor THES_equivalents;
// Data file 24 fills rows 427 to 439. "user_id" is listed for data files 3, 24, 43 and 71.
FieldDescriptor UID_user_id;
FieldDescriptor UID_x30;
FieldDescriptor UID_x60;
FieldDescriptor UID_x70;
// The five colours at rows 431 to 435 carry the same row texts as those of data file 7. Only the
// file number, 24 or 7, decides which descriptor a row leads to.
FieldDescriptor UID_colour_active;
FieldDescriptor UID_colour_inactive;
FieldDescriptor UID_colour_workflow;
FieldDescriptor UID_colour_administration;
FieldDescriptor UID_colour_focus;
FieldDescriptor UID_x155;
FieldDescriptor UID_x165;
FieldDescriptor UID_x175;
FieldDescriptor UID_x176;
// The only field of data file 25, at row 440. A data file with one row still needs it: without the
// row the global would exist, but a walk over the table would pass it by.
FieldDescriptor WORD_word;
// Data file 26 fills rows 441 to 451.
FieldDescriptor DB_name;
FieldDescriptor DB_directory;
FieldDescriptor DB_description;
FieldDescriptor DB_image_directory;
FieldDescriptor DB_prefix;
FieldDescriptor DB_valid;
// The five ftp_ entries close the group at rows 447 to 451, in the order server, port, remote
// path, user and password.
FieldDescriptor DB_ftp_server;
FieldDescriptor DB_ftp_port;
FieldDescriptor DB_ftp_remote_path;
FieldDescriptor DB_ftp_user;
FieldDescriptor DB_ftp_password;
// Data file 27 fills rows 452 to 455. Its four names are the same as the first four of data file
// 18; only x29 is lacking.
FieldDescriptor PL27_x0;
FieldDescriptor PL27_x4;
FieldDescriptor PL27_file_no;
FieldDescriptor PL27_x25;
// Data file 28 fills rows 456 to 459 and repeats the names of data file 27 one for one. The rows
// differ only in the file number and the address, so both need checking after a copy.
FieldDescriptor PL28_x0;
FieldDescriptor PL28_x4;
FieldDescriptor PL28_file_no;
FieldDescriptor PL28_x25;
// Data file 29 fills rows 460 to 463.
FieldDescriptor REMO_ao_no;
FieldDescriptor REMO_x10;
FieldDescriptor REMO_x30;
FieldDescriptor REMO_x34;
// Data file 30 fills rows 464 to 469: the key first, then part n at row 464 + n, which puts part5
// at row 469.
FieldDescriptor MATR_key;
FieldDescriptor MATR_part1;
FieldDescriptor MATR_part2;
FieldDescriptor MATR_part3;
FieldDescriptor MATR_part4;
FieldDescriptor MATR_part5;
// Data file 33 fills rows 470 to 474. Numbers 31 and 32 have no rows, so the file number cannot be
// used as a running count of groups.
FieldDescriptor EDAT_x0;
FieldDescriptor EDAT_x8;
FieldDescriptor EDAT_x16;
FieldDescriptor EDAT_x20;
FieldDescriptor EDAT_x24;
// Data file 34 fills rows 475 to 502.
FieldDescriptor BOX_no;
FieldDescriptor BOX_space_no;
FieldDescriptor BOX_description;
FieldDescriptor BOX_contents_from;
FieldDescriptor BOX_contents_to;
FieldDescriptor BOX_barcode;
FieldDescriptor BOX_internal_no;
FieldDescriptor BOX_date_created;
FieldDescriptor BOX_event_date1;
FieldDescriptor BOX_event_date2;
FieldDescriptor BOX_active_until;
FieldDescriptor BOX_date_archived;
FieldDescriptor BOX_department;
FieldDescriptor BOX_retention;
FieldDescriptor BOX_available;
FieldDescriptor BOX_series;
// The row text is "box_type", because only the first BOX_ is the prefix. Data file 37 has a field
// with the same text, SPCE_box_type.
FieldDescriptor BOX_box_type;
FieldDescriptor BOX_consignment;
FieldDescriptor BOX_x351;
FieldDescriptor BOX_contents_count;
FieldDescriptor BOX_key_contact;
FieldDescriptor BOX_disposition;
// A field apart from BOX_no: "rc_box_no" is at row 497 and "no" at row 475.
FieldDescriptor BOX_rc_box_no;
FieldDescriptor BOX_sec;
FieldDescriptor BOX_vital_record_type;
FieldDescriptor BOX_last_review;
FieldDescriptor BOX_record_category;
FieldDescriptor BOX_permanent;
// Data file 35 has rows 503 and 504. The prefix BOXT differs from BOX by one letter, and no BOXT
// name may be listed under data file 34.
FieldDescriptor BOXT_code;
FieldDescriptor BOXT_description;
// Data file 36 has rows 505 and 506.
FieldDescriptor RPST_code;
FieldDescriptor RPST_address;
// Data file 37 fills rows 507 to 520.
FieldDescriptor SPCE_no;
// Data file 37 has both "no" and "rc_space_no", in rows 507 and 508, much as data file 34 has "no"
// and "rc_box_no".
FieldDescriptor SPCE_rc_space_no;
FieldDescriptor SPCE_rc_code;
FieldDescriptor SPCE_barcode;
FieldDescriptor SPCE_floor;
FieldDescriptor SPCE_room;
FieldDescriptor SPCE_row;
FieldDescriptor SPCE_bay;
FieldDescriptor SPCE_shelf;
FieldDescriptor SPCE_slot;
FieldDescriptor SPCE_capacity;
FieldDescriptor SPCE_space_left;
FieldDescriptor SPCE_boxes_present;
FieldDescriptor SPCE_box_type;
// Data file 38 fills rows 521 to 523.
FieldDescriptor CONT_internal_no;
FieldDescriptor CONT_line_no;
FieldDescriptor CONT_text;
// Data file 39 fills rows 524 to 529. It shares date, time and ao_no with data file 16, and date,
// time, kind and to with data file 9.
FieldDescriptor BXMV_box_no;
FieldDescriptor BXMV_date;
FieldDescriptor BXMV_time;
FieldDescriptor BXMV_ao_no;
FieldDescriptor BXMV_kind;
FieldDescriptor BXMV_to;
// Data file 41 fills rows 530 to 534; number 40 has no rows. The order is still ascending, which
// is what the walk by file number depends on.
FieldDescriptor BXCT_box_no;
FieldDescriptor BXCT_file_no;
FieldDescriptor BXCT_part_no;
FieldDescriptor BXCT_registration;
FieldDescriptor BXCT_database;
// Data file 42 fills rows 535 to 541.
FieldDescriptor SERS_code;
FieldDescriptor SERS_title;
FieldDescriptor SERS_start_date;
FieldDescriptor SERS_end_date;
FieldDescriptor SERS_retention;
FieldDescriptor SERS_department;
FieldDescriptor SERS_sec;
// Data file 43 fills rows 542 to 546.
FieldDescriptor UCFG_user_id;
FieldDescriptor UCFG_grid_no;
FieldDescriptor UCFG_column_position;
FieldDescriptor UCFG_column_width;
FieldDescriptor UCFG_x93;
// Data file 44 fills rows 547 to 554.
FieldDescriptor CIT_no;
FieldDescriptor CIT_description;
FieldDescriptor CIT_text;
FieldDescriptor CIT_x880;
FieldDescriptor CIT_x881;
FieldDescriptor CIT_x884;
FieldDescriptor CIT_x887;
FieldDescriptor CIT_x890;
// Data file 45 has rows 555 and 556. Its "citation_no" is spelled differently from the plain "no"
// of data file 44, so the two cannot be matched by name.
FieldDescriptor CIDI_retention;
FieldDescriptor CIDI_citation_no;
// Data file 53 fills rows 557 to 560, straight after data file 45. Numbers 46 to 52 are absent,
// the widest gap in the table.
FieldDescriptor KREL_kind;
// From stands before to here, at rows 558 and 559, the reverse of data file 9, where the to pair
// comes first.
FieldDescriptor KREL_from_term_no;
FieldDescriptor KREL_to_term_no;
FieldDescriptor KREL_x13;
// Data file 54 fills rows 561 to 566.
FieldDescriptor VIT_file_type;
// The number in text256 is part of the name and not a counter, as the only other such entry is
// text64 at row 564.
FieldDescriptor VIT_text256;
FieldDescriptor VIT_program;
FieldDescriptor VIT_text64;
FieldDescriptor VIT_x400;
FieldDescriptor VIT_directory;
// The only field of data file 55, at row 567.
FieldDescriptor STOP_word;
// Data file 56 fills rows 568 to 585. All eighteen names are x-names, so the number is the one
// thing that separates them and a mistyped digit would be hard to notice.
FieldDescriptor FILT_x0;
FieldDescriptor FILT_x30;
FieldDescriptor FILT_x160;
FieldDescriptor FILT_x286;
FieldDescriptor FILT_x287;
FieldDescriptor FILT_x288;
FieldDescriptor FILT_x289;
FieldDescriptor FILT_x299;
FieldDescriptor FILT_x309;
FieldDescriptor FILT_x310;
FieldDescriptor FILT_x340;
FieldDescriptor FILT_x343;
FieldDescriptor FILT_x345;
FieldDescriptor FILT_x357;
FieldDescriptor FILT_x369;
FieldDescriptor FILT_x377;
FieldDescriptor FILT_x381;
FieldDescriptor FILT_x391;
// Data file 57 fills rows 586 to 599.
FieldDescriptor ATTS_docintno;
FieldDescriptor ATTS_no;
FieldDescriptor ATTS_description;
FieldDescriptor ATTS_num_versions;
FieldDescriptor ATTS_sec;
FieldDescriptor ATTS_media_type;
FieldDescriptor ATTS_format;
// The short ending is also in the row text, "publication_d". Data file 10 spells its field
// "publication_date", so one string does not serve both files.
FieldDescriptor ATTS_publication_d;
FieldDescriptor ATTS_originating_org;
FieldDescriptor ATTS_record_category;
FieldDescriptor ATTS_retention;
FieldDescriptor ATTS_author;
FieldDescriptor ATTS_date_created;
FieldDescriptor ATTS_date_received;
// Data file 58 fills rows 600 to 612.
FieldDescriptor VERS_docintno;
// The text "att_no" is used in data files 58, 59 and 64, while data file 57 calls its own number
// just "no".
FieldDescriptor VERS_att_no;
FieldDescriptor VERS_no;
FieldDescriptor VERS_description;
FieldDescriptor VERS_date;
FieldDescriptor VERS_time;
FieldDescriptor VERS_file_count;
FieldDescriptor VERS_size;
FieldDescriptor VERS_checked_out;
FieldDescriptor VERS_checked_out_by;
FieldDescriptor VERS_checkout_date;
FieldDescriptor VERS_checkout_path;
FieldDescriptor VERS_filename;
// Data file 59 fills rows 613 to 623. It lists docintno, att_no, ver_no and no in that order, one
// number more than data file 58, which stops at its own "no".
FieldDescriptor COMP_docintno;
FieldDescriptor COMP_att_no;
FieldDescriptor COMP_ver_no;
FieldDescriptor COMP_no;
FieldDescriptor COMP_filename;
FieldDescriptor COMP_original_name;
FieldDescriptor COMP_number1;
FieldDescriptor COMP_number2;
FieldDescriptor COMP_archive_location;
FieldDescriptor COMP_reload_state;
FieldDescriptor COMP_x553;
// Data file 61 fills rows 624 to 627; number 60 has no rows.
FieldDescriptor IDXM_x0;
FieldDescriptor IDXM_x3;
FieldDescriptor IDXM_x5;
FieldDescriptor IDXM_x133;
// Data file 62 fills rows 628 to 630. Its names x0, x3 and x5 equal the first three of data file
// 61, so the two neighbouring groups differ only by number and address.
FieldDescriptor RSDV_x0;
FieldDescriptor RSDV_x3;
FieldDescriptor RSDV_x5;
// Data file 63 fills rows 631 to 644.
FieldDescriptor SLCT_x0;
FieldDescriptor SLCT_x10;
FieldDescriptor SLCT_x18;
FieldDescriptor SLCT_x22;
FieldDescriptor SLCT_x26;
FieldDescriptor SLCT_x30;
FieldDescriptor SLCT_x286;
FieldDescriptor SLCT_x294;
FieldDescriptor SLCT_x306;
FieldDescriptor SLCT_x326;
FieldDescriptor SLCT_x336;
FieldDescriptor SLCT_x366;
FieldDescriptor SLCT_x370;
FieldDescriptor SLCT_x374;
// Data file 64 fills rows 645 to 657.
FieldDescriptor RELD_database;
FieldDescriptor RELD_docintno;
FieldDescriptor RELD_att_no;
FieldDescriptor RELD_ver_no;
// Listed as "comp_no", while data file 59 lists its own number as "no". The fields docintno,
// att_no, ver_no, filename and archive_location do have equal names in both files.
FieldDescriptor RELD_comp_no;
FieldDescriptor RELD_filename;
FieldDescriptor RELD_archive_location;
FieldDescriptor RELD_file_no;
FieldDescriptor RELD_registration;
FieldDescriptor RELD_requested_by;
FieldDescriptor RELD_date;
FieldDescriptor RELD_time;
FieldDescriptor RELD_random;
// Data file 65 fills rows 658 to 665.
FieldDescriptor LEKT_x0;
FieldDescriptor LEKT_x10;
FieldDescriptor LEKT_x40;
FieldDescriptor LEKT_x50;
FieldDescriptor LEKT_x70;
FieldDescriptor LEKT_x74;
FieldDescriptor LEKT_x84;
FieldDescriptor LEKT_x85;
// Data file 66 has rows 666 and 667.
FieldDescriptor IDXQ_x0;
FieldDescriptor IDXQ_x1;
// The only field of data file 67, at row 668.
FieldDescriptor AIMC_x0;
// Data file 68 fills rows 669 to 681.
FieldDescriptor REPS_x0;
FieldDescriptor REPS_x10;
FieldDescriptor REPS_x40;
FieldDescriptor REPS_x48;
FieldDescriptor REPS_x58;
FieldDescriptor REPS_x158;
FieldDescriptor REPS_x1182;
FieldDescriptor REPS_x1186;
FieldDescriptor REPS_x1187;
FieldDescriptor REPS_x1191;
FieldDescriptor REPS_x1192;
FieldDescriptor REPS_x1200;
FieldDescriptor REPS_x1204;
// Data file 69 fills rows 682 to 688. REPO and REPS differ in one letter and share the names x0,
// x10, x40 and x48, so a wrong prefix in one of those four rows would still compile.
FieldDescriptor REPO_x0;
FieldDescriptor REPO_x10;
FieldDescriptor REPO_x40;
FieldDescriptor REPO_x48;
FieldDescriptor REPO_x56;
FieldDescriptor REPO_x64;
FieldDescriptor REPO_x72;
// Data file 71 fills rows 689 to 692; number 70 has no rows.
FieldDescriptor UDB_user_id;
FieldDescriptor UDB_database;
FieldDescriptor UDB_ao_no;
FieldDescriptor UDB_text;
// Data file 72 fills rows 693 to 695. Data file 76 has the same three names in the same order,
// under SSEC.
FieldDescriptor ASEC_sec;
FieldDescriptor ASEC_access;
FieldDescriptor ASEC_ao_no;
// Data file 73 has rows 696 and 697. Its prefix SEC is not the same thing as the field text "sec",
// which this data file does not have.
FieldDescriptor SEC_no;
FieldDescriptor SEC_code;
// Data file 74 fills rows 698 to 720: two leading fields, then ten text, two memo, three numb,
// three deci and three date entries, 23 in all.
FieldDescriptor EXT_type;
FieldDescriptor EXT_internal_no;
// Text n is at row 699 + n, from row 700 for text1 to row 709 for text10. When names are sorted as
// strings, text10 comes before text2, so the table must not be sorted by name.
FieldDescriptor EXT_text1;
FieldDescriptor EXT_text2;
FieldDescriptor EXT_text3;
FieldDescriptor EXT_text4;
FieldDescriptor EXT_text5;
FieldDescriptor EXT_text6;
FieldDescriptor EXT_text7;
FieldDescriptor EXT_text8;
FieldDescriptor EXT_text9;
FieldDescriptor EXT_text10;
FieldDescriptor EXT_memo1;
FieldDescriptor EXT_memo2;
FieldDescriptor EXT_numb1;
FieldDescriptor EXT_numb2;
FieldDescriptor EXT_numb3;
FieldDescriptor EXT_deci1;
FieldDescriptor EXT_deci2;
FieldDescriptor EXT_deci3;
FieldDescriptor EXT_date1;
FieldDescriptor EXT_date2;
FieldDescriptor EXT_date3;
// Data file 75 fills rows 721 to 728.
FieldDescriptor FRZ_type;
FieldDescriptor FRZ_x1;
FieldDescriptor FRZ_internal_no;
FieldDescriptor FRZ_date;
FieldDescriptor FRZ_x14;
FieldDescriptor FRZ_x18;
FieldDescriptor FRZ_reason;
FieldDescriptor FRZ_x303;
// Data file 76 fills rows 729 to 731, repeating the names of data file 72 exactly 36 rows later.
FieldDescriptor SSEC_sec;
FieldDescriptor SSEC_access;
FieldDescriptor SSEC_ao_no;
// Data file 77 fills rows 732 to 746.
FieldDescriptor AUT_name;
FieldDescriptor AUT_type;
FieldDescriptor AUT_salutation;
FieldDescriptor AUT_title;
FieldDescriptor AUT_organisation;
// The four address entries are numbered, rows 737 to 740, and there is no plain "address" in this
// data file as there is in data files 22 and 36.
FieldDescriptor AUT_address1;
FieldDescriptor AUT_address2;
FieldDescriptor AUT_address3;
FieldDescriptor AUT_address4;
FieldDescriptor AUT_phone;
FieldDescriptor AUT_fax;
FieldDescriptor AUT_email;
FieldDescriptor AUT_mobile;
FieldDescriptor AUT_sec;
FieldDescriptor AUT_portfolio;
// Data file 78 fills rows 747 to 750. Here internal_no comes before type, while data files 74 and
// 75 put type first.
FieldDescriptor NOTE_internal_no;
FieldDescriptor NOTE_type;
FieldDescriptor NOTE_line_no;
FieldDescriptor NOTE_text;
// Data file 79 fills rows 751 to 771 and has the highest number in the table.
FieldDescriptor RULE_name;
FieldDescriptor RULE_description;
FieldDescriptor RULE_tag_begin;
FieldDescriptor RULE_tag_end;
FieldDescriptor RULE_attributes;
FieldDescriptor RULE_doc_tags;
FieldDescriptor RULE_file_tags;
FieldDescriptor RULE_keyword_search;
FieldDescriptor RULE_abstract_info;
FieldDescriptor RULE_abstract_text;
FieldDescriptor RULE_doc_registration;
FieldDescriptor RULE_doc_create_option;
FieldDescriptor RULE_doc_clone_registration;
FieldDescriptor RULE_doc_sequence;
FieldDescriptor RULE_attached_doc;
FieldDescriptor RULE_file_create_option;
// Clone and attach each have a number and a part number, at rows 767 to 770. The four texts differ
// only in the middle, so the address in each row needs a close look when one is edited.
FieldDescriptor RULE_file_clone_no;
FieldDescriptor RULE_file_clone_part_no;
FieldDescriptor RULE_file_attach_no;
FieldDescriptor RULE_file_attach_part_no;
// The last definition and the last row, 771. A data file with a higher number would be added after
// it, with the bound raised by the number of new rows.
FieldDescriptor RULE_database;

// In the order InitDataDictionary walks the layouts: files by number, fields by row.
const DictionarySlot kDictionarySlots[772] = {
    {1, "file_no", &FACT_file_no},
    {1, "doc_no", &FACT_doc_no},
    {1, "date_due", &FACT_date_due},
    {1, "date_completed", &FACT_date_completed},
    {1, "priority", &FACT_priority},
    {1, "required", &FACT_required},
    {1, "delegator", &FACT_delegator},
    {1, "ao_no", &FACT_ao_no},
    {1, "date_allocated", &FACT_date_allocated},
    {1, "part_no", &FACT_part_no},
    {1, "type", &FACT_type},
    {1, "hours_budgeted", &FACT_hours_budgeted},
    {1, "hours_used", &FACT_hours_used},
    {1, "follows", &FACT_follows},
    {1, "days_after", &FACT_days_after},
    {2, "no", &AO_no},
    {2, "name", &AO_name},
    {2, "x44", &AO_x44},
    {2, "x48", &AO_x48},
    {2, "x54", &AO_x54},
    {2, "org_unit", &AO_org_unit},
    {2, "email", &AO_email},
    {2, "sec", &AO_sec},
    {2, "x186", &AO_x186},
    {2, "address_book", &AO_address_book},
    {3, "subject", &AUD_subject},
    {3, "no", &AUD_no},
    {3, "date", &AUD_date},
    {3, "date_time", &AUD_date_time},
    {3, "time", &AUD_time},
    {3, "user_id", &AUD_user_id},
    {3, "doc_no", &AUD_doc_no},
    {3, "x66", &AUD_x66},
    {3, "ao_no", &AUD_ao_no},
    {3, "x76", &AUD_x76},
    {3, "x77", &AUD_x77},
    {3, "x81", &AUD_x81},
    {3, "category", &AUD_category},
    {3, "part_no", &AUD_part_no},
    {3, "action", &AUD_action},
    {4, "file_no", &BUP_file_no},
    {4, "date", &BUP_date},
    {4, "ao_no", &BUP_ao_no},
    {4, "date2", &BUP_date2},
    {4, "x38", &BUP_x38},
    {4, "part_no", &BUP_part_no},
    {4, "reason", &BUP_reason},
    {5, "year", &CAL_year},
    {5, "month", &CAL_month},
    {6, "type", &CODE_type},
    {6, "key", &CODE_key},
    {6, "code", &CODE_code},
    {6, "description50", &CODE_description50},
    {6, "description", &CODE_description},
    {6, "description_copy", &CODE_description_copy},
    {6, "description400", &CODE_description400},
    {6, "switches1", &CODE_switches1},
    {6, "reply_period", &CODE_reply_period},
    {6, "cycle", &CODE_cycle},
    {6, "remarks", &CODE_remarks},
    {6, "x85", &CODE_x85},
    {6, "letter", &CODE_letter},
    {6, "action_sheet", &CODE_action_sheet},
    {6, "switches2", &CODE_switches2},
    {6, "calculation_type", &CODE_calculation_type},
    {6, "x336_10", &CODE_x336_10},
    {6, "retention_period1", &CODE_retention_period1},
    {6, "retention_period2", &CODE_retention_period2},
    {6, "period_length", &CODE_period_length},
    {6, "sentence", &CODE_sentence},
    {6, "custody", &CODE_custody},
    {6, "time_since", &CODE_time_since},
    {6, "x409", &CODE_x409},
    {6, "x410", &CODE_x410},
    {6, "source", &CODE_source},
    {6, "x432", &CODE_x432},
    {6, "x433", &CODE_x433},
    {6, "sec", &CODE_sec},
    {7, "key", &CONF_key},
    {7, "key_copy", &CONF_key_copy},
    {7, "x3_1", &CONF_x3_1},
    {7, "file_captions", &CONF_file_captions},
    {7, "doc_captions", &CONF_doc_captions},
    {7, "box_captions", &CONF_box_captions},
    {7, "space_captions", &CONF_space_captions},
    {7, "ext_captions", &CONF_ext_captions},
    {7, "x3_49", &CONF_x3_49},
    {7, "x3_49_copy", &CONF_x3_49_copy},
    {7, "x3_50", &CONF_x3_50},
    {7, "x3_65", &CONF_x3_65},
    {7, "x3_78", &CONF_x3_78},
    {7, "x3_255", &CONF_x3_255},
    {7, "file_no_template", &CONF_file_no_template},
    {7, "x24", &CONF_x24},
    {7, "x30", &CONF_x30},
    {7, "x34", &CONF_x34},
    {7, "x37", &CONF_x37},
    {7, "doc_index_size", &CONF_doc_index_size},
    {7, "file_index_size", &CONF_file_index_size},
    {7, "x59", &CONF_x59},
    {7, "x60", &CONF_x60},
    {7, "x376", &CONF_x376},
    {7, "last_audit_no", &CONF_last_audit_no},
    {7, "email_notices", &CONF_email_notices},
    {7, "x385", &CONF_x385},
    {7, "x386", &CONF_x386},
    {7, "x387", &CONF_x387},
    {7, "x390", &CONF_x390},
    {7, "dmslog_seq", &CONF_dmslog_seq},
    {7, "x401", &CONF_x401},
    {7, "x409", &CONF_x409},
    {7, "x410", &CONF_x410},
    {7, "x411", &CONF_x411},
    {7, "x415", &CONF_x415},
    {7, "x419", &CONF_x419},
    {7, "x420", &CONF_x420},
    {7, "working_days", &CONF_working_days},
    {7, "x436", &CONF_x436},
    {7, "x437", &CONF_x437},
    {7, "x438", &CONF_x438},
    {7, "title_heading", &CONF_title_heading},
    {7, "ext_label_left", &CONF_ext_label_left},
    {7, "important_words", &CONF_important_words},
    {7, "x493", &CONF_x493},
    {7, "ext_label_top", &CONF_ext_label_top},
    {7, "ext_form_height", &CONF_ext_form_height},
    {7, "ext_flags", &CONF_ext_flags},
    {7, "file_hide_flags", &CONF_file_hide_flags},
    {7, "x803", &CONF_x803},
    {7, "x813", &CONF_x813},
    {7, "x819", &CONF_x819},
    {7, "startup_switch", &CONF_startup_switch},
    {7, "pick_media_type", &CONF_pick_media_type},
    {7, "pick_format", &CONF_pick_format},
    {7, "pick_originating_org", &CONF_pick_originating_org},
    {7, "sort_limit", &CONF_sort_limit},
    {7, "x847", &CONF_x847},
    {7, "audit_warning_no", &CONF_audit_warning_no},
    {7, "x865", &CONF_x865},
    {7, "sound_alike", &CONF_sound_alike},
    {7, "show_internal_no", &CONF_show_internal_no},
    {7, "min_word_length", &CONF_min_word_length},
    {7, "conflation", &CONF_conflation},
    {7, "synonyms", &CONF_synonyms},
    {7, "x871", &CONF_x871},
    {7, "x872", &CONF_x872},
    {7, "x873", &CONF_x873},
    {7, "x874", &CONF_x874},
    {7, "x875", &CONF_x875},
    {7, "x895", &CONF_x895},
    {7, "x896", &CONF_x896},
    {7, "x897", &CONF_x897},
    {7, "x898", &CONF_x898},
    {7, "x899", &CONF_x899},
    {7, "x900", &CONF_x900},
    {7, "x901", &CONF_x901},
    {7, "regno_flag", &CONF_regno_flag},
    {7, "audit", &CONF_audit},
    {7, "x904", &CONF_x904},
    {7, "x905", &CONF_x905},
    {7, "regno_template", &CONF_regno_template},
    {7, "x916", &CONF_x916},
    {7, "x924", &CONF_x924},
    {7, "x925", &CONF_x925},
    {7, "x935", &CONF_x935},
    {7, "x936", &CONF_x936},
    {7, "x946", &CONF_x946},
    {7, "box_index_size", &CONF_box_index_size},
    {7, "x960", &CONF_x960},
    {7, "email_method", &CONF_email_method},
    {7, "smtp_server", &CONF_smtp_server},
    {7, "doc_hide_flags", &CONF_doc_hide_flags},
    {7, "x1110", &CONF_x1110},
    {7, "x1111", &CONF_x1111},
    {7, "x1115", &CONF_x1115},
    {7, "colour_active", &CONF_colour_active},
    {7, "colour_inactive", &CONF_colour_inactive},
    {7, "colour_workflow", &CONF_colour_workflow},
    {7, "colour_administration", &CONF_colour_administration},
    {7, "colour_focus", &CONF_colour_focus},
    {7, "date_entry", &CONF_date_entry},
    {7, "version_switch", &CONF_version_switch},
    {7, "x1201", &CONF_x1201},
    {7, "code_security", &CONF_code_security},
    {7, "x1204", &CONF_x1204},
    {8, "no", &DEPT_no},
    {8, "name", &DEPT_name},
    {8, "location", &DEPT_location},
    {8, "telephone", &DEPT_telephone},
    {8, "sec", &DEPT_sec},
    {9, "docintno", &DOMV_docintno},
    {9, "date", &DOMV_date},
    {9, "time", &DOMV_time},
    {9, "registration", &DOMV_registration},
    {9, "kind", &DOMV_kind},
    {9, "to", &DOMV_to},
    {9, "to_part_no", &DOMV_to_part_no},
    {9, "from", &DOMV_from},
    {9, "from_part_no", &DOMV_from_part_no},
    {9, "left_as", &DOMV_left_as},
    {10, "x0_16", &DOCS_x0_16},
    {10, "file_no", &DOCS_file_no},
    {10, "x16", &DOCS_x16},
    {10, "no", &DOCS_no},
    {10, "internal_no", &DOCS_internal_no},
    {10, "author", &DOCS_author},
    {10, "action_code", &DOCS_action_code},
    {10, "date", &DOCS_date},
    {10, "date_received", &DOCS_date_received},
    {10, "reply_due", &DOCS_reply_due},
    {10, "reply_sent", &DOCS_reply_sent},
    {10, "x101", &DOCS_x101},
    {10, "abstract", &DOCS_abstract},
    {10, "on_file_no", &DOCS_on_file_no},
    {10, "barcode", &DOCS_barcode},
    {10, "delegator", &DOCS_delegator},
    {10, "major", &DOCS_major},
    {10, "retention_status", &DOCS_retention_status},
    {10, "type", &DOCS_type},
    {10, "retention", &DOCS_retention},
    {10, "event_date1", &DOCS_event_date1},
    {10, "event_date2", &DOCS_event_date2},
    {10, "active_until", &DOCS_active_until},
    {10, "date_archived", &DOCS_date_archived},
    {10, "senders_ref", &DOCS_senders_ref},
    {10, "folio", &DOCS_folio},
    {10, "ao_no", &DOCS_ao_no},
    {10, "registration", &DOCS_registration},
    {10, "on_file", &DOCS_on_file},
    {10, "location_note", &DOCS_location_note},
    {10, "routing", &DOCS_routing},
    {10, "file_part_no", &DOCS_file_part_no},
    {10, "x619", &DOCS_x619},
    {10, "attachment_count", &DOCS_attachment_count},
    {10, "x631", &DOCS_x631},
    {10, "sec", &DOCS_sec},
    {10, "dump_file_name", &DOCS_dump_file_name},
    {10, "dump_file_count", &DOCS_dump_file_count},
    {10, "vital_record_type", &DOCS_vital_record_type},
    {10, "last_review", &DOCS_last_review},
    {10, "record_category", &DOCS_record_category},
    {10, "media_type", &DOCS_media_type},
    {10, "format", &DOCS_format},
    {10, "permanent", &DOCS_permanent},
    {10, "publication_date", &DOCS_publication_date},
    {10, "originating_org", &DOCS_originating_org},
    {10, "supplemental1", &DOCS_supplemental1},
    {10, "supplemental2", &DOCS_supplemental2},
    {10, "supplemental3", &DOCS_supplemental3},
    {10, "supplemental4", &DOCS_supplemental4},
    {10, "supplemental5", &DOCS_supplemental5},
    {10, "supplemental6", &DOCS_supplemental6},
    {10, "supplemental7", &DOCS_supplemental7},
    {10, "supplemental8", &DOCS_supplemental8},
    {10, "supplemental9", &DOCS_supplemental9},
    {10, "supplemental10", &DOCS_supplemental10},
    {10, "user_code1", &DOCS_user_code1},
    {10, "user_code2", &DOCS_user_code2},
    {10, "user_code3", &DOCS_user_code3},
    {10, "x1125", &DOCS_x1125},
    {11, "key", &DSEQ_key},
    {11, "last_no", &DSEQ_last_no},
    {11, "remarks", &DSEQ_remarks},
    {12, "docintno", &DWFL_docintno},
    {12, "status", &DWFL_status},
    {12, "old_date1", &DWFL_old_date1},
    {12, "new_date1", &DWFL_new_date1},
    {12, "authorised_by1", &DWFL_authorised_by1},
    {12, "reason1", &DWFL_reason1},
    {12, "old_date2", &DWFL_old_date2},
    {12, "new_date2", &DWFL_new_date2},
    {12, "authorised_by2", &DWFL_authorised_by2},
    {12, "reason2", &DWFL_reason2},
    {12, "old_date3", &DWFL_old_date3},
    {12, "new_date3", &DWFL_new_date3},
    {12, "authorised_by3", &DWFL_authorised_by3},
    {12, "reason3", &DWFL_reason3},
    {13, "no", &FILE_no},
    {13, "disposition", &FILE_disposition},
    {13, "title_key_sep", &FILE_title_key_sep},
    {13, "title_key1", &FILE_title_key1},
    {13, "title_key2", &FILE_title_key2},
    {13, "title_key3", &FILE_title_key3},
    {13, "title_key34", &FILE_title_key34},
    {13, "title_key4", &FILE_title_key4},
    {13, "internal_no", &FILE_internal_no},
    {13, "l1key_disposition", &FILE_l1key_disposition},
    {13, "l1key_title1", &FILE_l1key_title1},
    {13, "file_type", &FILE_file_type},
    {13, "title1", &FILE_title1},
    {13, "title2", &FILE_title2},
    {13, "title3", &FILE_title3},
    {13, "title4", &FILE_title4},
    {13, "department", &FILE_department},
    {13, "location", &FILE_location},
    {13, "x356", &FILE_x356},
    {13, "date_created", &FILE_date_created},
    {13, "date_closed", &FILE_date_closed},
    {13, "date_archived", &FILE_date_archived},
    {13, "x374_4", &FILE_x374_4},
    {13, "x374_6", &FILE_x374_6},
    {13, "old_series_no", &FILE_old_series_no},
    {13, "related_no", &FILE_related_no},
    {13, "description", &FILE_description},
    {13, "barcode", &FILE_barcode},
    {13, "x955", &FILE_x955},
    {13, "x959", &FILE_x959},
    {13, "trap_reason", &FILE_trap_reason},
    {13, "event_date1", &FILE_event_date1},
    {13, "event_date2", &FILE_event_date2},
    {13, "active_until", &FILE_active_until},
    {13, "series", &FILE_series},
    {13, "x1016", &FILE_x1016},
    {13, "retention", &FILE_retention},
    {13, "part_no", &FILE_part_no},
    {13, "x1032", &FILE_x1032},
    {13, "foreign", &FILE_foreign},
    {13, "l12key_disposition", &FILE_l12key_disposition},
    {13, "l12key_title1", &FILE_l12key_title1},
    {13, "l12key_title2", &FILE_l12key_title2},
    {13, "x1143", &FILE_x1143},
    {13, "x1144", &FILE_x1144},
    {13, "x1146", &FILE_x1146},
    {13, "x1148", &FILE_x1148},
    {13, "x1151", &FILE_x1151},
    {13, "sec", &FILE_sec},
    {13, "vital_record_type", &FILE_vital_record_type},
    {13, "last_review", &FILE_last_review},
    {13, "permanent", &FILE_permanent},
    {13, "supplemental1", &FILE_supplemental1},
    {13, "supplemental2", &FILE_supplemental2},
    {13, "supplemental3", &FILE_supplemental3},
    {13, "supplemental4", &FILE_supplemental4},
    {13, "supplemental5", &FILE_supplemental5},
    {13, "supplemental6", &FILE_supplemental6},
    {13, "supplemental7", &FILE_supplemental7},
    {13, "supplemental8", &FILE_supplemental8},
    {13, "supplemental9", &FILE_supplemental9},
    {13, "supplemental10", &FILE_supplemental10},
    {13, "user_code1", &FILE_user_code1},
    {13, "user_code2", &FILE_user_code2},
    {13, "user_code3", &FILE_user_code3},
    {14, "kind", &KWTH_kind},
    {14, "kind_copy", &KWTH_kind_copy},
    {14, "scope_mark", &KWTH_scope_mark},
    {14, "term", &KWTH_term},
    {14, "scope_term_no", &KWTH_scope_term_no},
    {14, "scope_blank_no", &KWTH_scope_blank_no},
    {14, "scope_blank_text", &KWTH_scope_blank_text},
    {14, "term_no", &KWTH_term_no},
    {14, "term_no_copy", &KWTH_term_no_copy},
    {14, "use_term_no", &KWTH_use_term_no},
    {14, "scope_note", &KWTH_scope_note},
    {14, "x63", &KWTH_x63},
    {14, "x153", &KWTH_x153},
    {14, "x153_copy", &KWTH_x153_copy},
    {14, "x243", &KWTH_x243},
    {14, "x243_copy", &KWTH_x243_copy},
    {14, "x333", &KWTH_x333},
    {14, "source", &KWTH_source},
    {14, "retention", &KWTH_retention},
    {14, "series", &KWTH_series},
    {14, "x453", &KWTH_x453},
    {14, "description", &KWTH_description},
    {14, "x733", &KWTH_x733},
    {14, "category_code", &KWTH_category_code},
    {14, "x744", &KWTH_x744},
    {14, "x754", &KWTH_x754},
    {14, "x764", &KWTH_x764},
    {14, "sec", &KWTH_sec},
    {14, "x771", &KWTH_x771},
    {15, "code", &LOCN_code},
    {15, "description", &LOCN_description},
    {15, "sec", &LOCN_sec},
    {16, "file_no", &MOVE_file_no},
    {16, "date", &MOVE_date},
    {16, "time", &MOVE_time},
    {16, "ao_no", &MOVE_ao_no},
    {16, "x38", &MOVE_x38},
    {16, "part_no", &MOVE_part_no},
    {17, "unit", &ORG_unit},
    {17, "entry", &ORG_entry},
    {17, "text", &ORG_text},
    {17, "x50", &ORG_x50},
    {17, "x54", &ORG_x54},
    {17, "ao_no", &ORG_ao_no},
    {17, "x80", &ORG_x80},
    {17, "x86", &ORG_x86},
    {18, "x0", &PL18_x0},
    {18, "x4", &PL18_x4},
    {18, "file_no", &PL18_file_no},
    {18, "x25", &PL18_x25},
    {18, "x29", &PL18_x29},
    {19, "x0", &PHRA_x0},
    {19, "x1", &PHRA_x1},
    {19, "x7", &PHRA_x7},
    {19, "x13", &PHRA_x13},
    {19, "text", &PHRA_text},
    {19, "x69", &PHRA_x69},
    {19, "x75", &PHRA_x75},
    {19, "x95", &PHRA_x95},
    {20, "name", &SACT_name},
    {20, "seq_no", &SACT_seq_no},
    {20, "days", &SACT_days},
    {20, "x14_60", &SACT_x14_60},
    {20, "priority", &SACT_priority},
    {20, "required", &SACT_required},
    {20, "type", &SACT_type},
    {20, "hours_budgeted", &SACT_hours_budgeted},
    {20, "ao_no", &SACT_ao_no},
    {20, "follows", &SACT_follows},
    {21, "key", &SEQ_key},
    {21, "last_no", &SEQ_last_no},
    {21, "remarks", &SEQ_remarks},
    {22, "no", &SNDR_no},
    {22, "name", &SNDR_name},
    {22, "address", &SNDR_address},
    {22, "salutation", &SNDR_salutation},
    {22, "title", &SNDR_title},
    {22, "organisation", &SNDR_organisation},
    {22, "phone", &SNDR_phone},
    {22, "fax", &SNDR_fax},
    {22, "email", &SNDR_email},
    {22, "mobile", &SNDR_mobile},
    {22, "portfolio", &SNDR_portfolio},
    {23, "word", &THES_word},
    {23, "equivalents", &THES_equivalents},
    {24, "user_id", &UID_user_id},
    {24, "x30", &UID_x30},
    {24, "x60", &UID_x60},
    {24, "x70", &UID_x70},
    {24, "colour_active", &UID_colour_active},
    {24, "colour_inactive", &UID_colour_inactive},
    {24, "colour_workflow", &UID_colour_workflow},
    {24, "colour_administration", &UID_colour_administration},
    {24, "colour_focus", &UID_colour_focus},
    {24, "x155", &UID_x155},
    {24, "x165", &UID_x165},
    {24, "x175", &UID_x175},
    {24, "x176", &UID_x176},
    {25, "word", &WORD_word},
    {26, "name", &DB_name},
    {26, "directory", &DB_directory},
    {26, "description", &DB_description},
    {26, "image_directory", &DB_image_directory},
    {26, "prefix", &DB_prefix},
    {26, "valid", &DB_valid},
    {26, "ftp_server", &DB_ftp_server},
    {26, "ftp_port", &DB_ftp_port},
    {26, "ftp_remote_path", &DB_ftp_remote_path},
    {26, "ftp_user", &DB_ftp_user},
    {26, "ftp_password", &DB_ftp_password},
    {27, "x0", &PL27_x0},
    {27, "x4", &PL27_x4},
    {27, "file_no", &PL27_file_no},
    {27, "x25", &PL27_x25},
    {28, "x0", &PL28_x0},
    {28, "x4", &PL28_x4},
    {28, "file_no", &PL28_file_no},
    {28, "x25", &PL28_x25},
    {29, "ao_no", &REMO_ao_no},
    {29, "x10", &REMO_x10},
    {29, "x30", &REMO_x30},
    {29, "x34", &REMO_x34},
    {30, "key", &MATR_key},
    {30, "part1", &MATR_part1},
    {30, "part2", &MATR_part2},
    {30, "part3", &MATR_part3},
    {30, "part4", &MATR_part4},
    {30, "part5", &MATR_part5},
    {33, "x0", &EDAT_x0},
    {33, "x8", &EDAT_x8},
    {33, "x16", &EDAT_x16},
    {33, "x20", &EDAT_x20},
    {33, "x24", &EDAT_x24},
    {34, "no", &BOX_no},
    {34, "space_no", &BOX_space_no},
    {34, "description", &BOX_description},
    {34, "contents_from", &BOX_contents_from},
    {34, "contents_to", &BOX_contents_to},
    {34, "barcode", &BOX_barcode},
    {34, "internal_no", &BOX_internal_no},
    {34, "date_created", &BOX_date_created},
    {34, "event_date1", &BOX_event_date1},
    {34, "event_date2", &BOX_event_date2},
    {34, "active_until", &BOX_active_until},
    {34, "date_archived", &BOX_date_archived},
    {34, "department", &BOX_department},
    {34, "retention", &BOX_retention},
    {34, "available", &BOX_available},
    {34, "series", &BOX_series},
    {34, "box_type", &BOX_box_type},
    {34, "consignment", &BOX_consignment},
    {34, "x351", &BOX_x351},
    {34, "contents_count", &BOX_contents_count},
    {34, "key_contact", &BOX_key_contact},
    {34, "disposition", &BOX_disposition},
    {34, "rc_box_no", &BOX_rc_box_no},
    {34, "sec", &BOX_sec},
    {34, "vital_record_type", &BOX_vital_record_type},
    {34, "last_review", &BOX_last_review},
    {34, "record_category", &BOX_record_category},
    {34, "permanent", &BOX_permanent},
    {35, "code", &BOXT_code},
    {35, "description", &BOXT_description},
    {36, "code", &RPST_code},
    {36, "address", &RPST_address},
    {37, "no", &SPCE_no},
    {37, "rc_space_no", &SPCE_rc_space_no},
    {37, "rc_code", &SPCE_rc_code},
    {37, "barcode", &SPCE_barcode},
    {37, "floor", &SPCE_floor},
    {37, "room", &SPCE_room},
    {37, "row", &SPCE_row},
    {37, "bay", &SPCE_bay},
    {37, "shelf", &SPCE_shelf},
    {37, "slot", &SPCE_slot},
    {37, "capacity", &SPCE_capacity},
    {37, "space_left", &SPCE_space_left},
    {37, "boxes_present", &SPCE_boxes_present},
    {37, "box_type", &SPCE_box_type},
    {38, "internal_no", &CONT_internal_no},
    {38, "line_no", &CONT_line_no},
    {38, "text", &CONT_text},
    {39, "box_no", &BXMV_box_no},
    {39, "date", &BXMV_date},
    {39, "time", &BXMV_time},
    {39, "ao_no", &BXMV_ao_no},
    {39, "kind", &BXMV_kind},
    {39, "to", &BXMV_to},
    {41, "box_no", &BXCT_box_no},
    {41, "file_no", &BXCT_file_no},
    {41, "part_no", &BXCT_part_no},
    {41, "registration", &BXCT_registration},
    {41, "database", &BXCT_database},
    {42, "code", &SERS_code},
    {42, "title", &SERS_title},
    {42, "start_date", &SERS_start_date},
    {42, "end_date", &SERS_end_date},
    {42, "retention", &SERS_retention},
    {42, "department", &SERS_department},
    {42, "sec", &SERS_sec},
    {43, "user_id", &UCFG_user_id},
    {43, "grid_no", &UCFG_grid_no},
    {43, "column_position", &UCFG_column_position},
    {43, "column_width", &UCFG_column_width},
    {43, "x93", &UCFG_x93},
    {44, "no", &CIT_no},
    {44, "description", &CIT_description},
    {44, "text", &CIT_text},
    {44, "x880", &CIT_x880},
    {44, "x881", &CIT_x881},
    {44, "x884", &CIT_x884},
    {44, "x887", &CIT_x887},
    {44, "x890", &CIT_x890},
    {45, "retention", &CIDI_retention},
    {45, "citation_no", &CIDI_citation_no},
    {53, "kind", &KREL_kind},
    {53, "from_term_no", &KREL_from_term_no},
    {53, "to_term_no", &KREL_to_term_no},
    {53, "x13", &KREL_x13},
    {54, "file_type", &VIT_file_type},
    {54, "text256", &VIT_text256},
    {54, "program", &VIT_program},
    {54, "text64", &VIT_text64},
    {54, "x400", &VIT_x400},
    {54, "directory", &VIT_directory},
    {55, "word", &STOP_word},
    {56, "x0", &FILT_x0},
    {56, "x30", &FILT_x30},
    {56, "x160", &FILT_x160},
    {56, "x286", &FILT_x286},
    {56, "x287", &FILT_x287},
    {56, "x288", &FILT_x288},
    {56, "x289", &FILT_x289},
    {56, "x299", &FILT_x299},
    {56, "x309", &FILT_x309},
    {56, "x310", &FILT_x310},
    {56, "x340", &FILT_x340},
    {56, "x343", &FILT_x343},
    {56, "x345", &FILT_x345},
    {56, "x357", &FILT_x357},
    {56, "x369", &FILT_x369},
    {56, "x377", &FILT_x377},
    {56, "x381", &FILT_x381},
    {56, "x391", &FILT_x391},
    {57, "docintno", &ATTS_docintno},
    {57, "no", &ATTS_no},
    {57, "description", &ATTS_description},
    {57, "num_versions", &ATTS_num_versions},
    {57, "sec", &ATTS_sec},
    {57, "media_type", &ATTS_media_type},
    {57, "format", &ATTS_format},
    {57, "publication_d", &ATTS_publication_d},
    {57, "originating_org", &ATTS_originating_org},
    {57, "record_category", &ATTS_record_category},
    {57, "retention", &ATTS_retention},
    {57, "author", &ATTS_author},
    {57, "date_created", &ATTS_date_created},
    {57, "date_received", &ATTS_date_received},
    {58, "docintno", &VERS_docintno},
    {58, "att_no", &VERS_att_no},
    {58, "no", &VERS_no},
    {58, "description", &VERS_description},
    {58, "date", &VERS_date},
    {58, "time", &VERS_time},
    {58, "file_count", &VERS_file_count},
    {58, "size", &VERS_size},
    {58, "checked_out", &VERS_checked_out},
    {58, "checked_out_by", &VERS_checked_out_by},
    {58, "checkout_date", &VERS_checkout_date},
    {58, "checkout_path", &VERS_checkout_path},
    {58, "filename", &VERS_filename},
    {59, "docintno", &COMP_docintno},
    {59, "att_no", &COMP_att_no},
    {59, "ver_no", &COMP_ver_no},
    {59, "no", &COMP_no},
    {59, "filename", &COMP_filename},
    {59, "original_name", &COMP_original_name},
    {59, "number1", &COMP_number1},
    {59, "number2", &COMP_number2},
    {59, "archive_location", &COMP_archive_location},
    {59, "reload_state", &COMP_reload_state},
    {59, "x553", &COMP_x553},
    {61, "x0", &IDXM_x0},
    {61, "x3", &IDXM_x3},
    {61, "x5", &IDXM_x5},
    {61, "x133", &IDXM_x133},
    {62, "x0", &RSDV_x0},
    {62, "x3", &RSDV_x3},
    {62, "x5", &RSDV_x5},
    {63, "x0", &SLCT_x0},
    {63, "x10", &SLCT_x10},
    {63, "x18", &SLCT_x18},
    {63, "x22", &SLCT_x22},
    {63, "x26", &SLCT_x26},
    {63, "x30", &SLCT_x30},
    {63, "x286", &SLCT_x286},
    {63, "x294", &SLCT_x294},
    {63, "x306", &SLCT_x306},
    {63, "x326", &SLCT_x326},
    {63, "x336", &SLCT_x336},
    {63, "x366", &SLCT_x366},
    {63, "x370", &SLCT_x370},
    {63, "x374", &SLCT_x374},
    {64, "database", &RELD_database},
    {64, "docintno", &RELD_docintno},
    {64, "att_no", &RELD_att_no},
    {64, "ver_no", &RELD_ver_no},
    {64, "comp_no", &RELD_comp_no},
    {64, "filename", &RELD_filename},
    {64, "archive_location", &RELD_archive_location},
    {64, "file_no", &RELD_file_no},
    {64, "registration", &RELD_registration},
    {64, "requested_by", &RELD_requested_by},
    {64, "date", &RELD_date},
    {64, "time", &RELD_time},
    {64, "random", &RELD_random},
    {65, "x0", &LEKT_x0},
    {65, "x10", &LEKT_x10},
    {65, "x40", &LEKT_x40},
    {65, "x50", &LEKT_x50},
    {65, "x70", &LEKT_x70},
    {65, "x74", &LEKT_x74},
    {65, "x84", &LEKT_x84},
    {65, "x85", &LEKT_x85},
    {66, "x0", &IDXQ_x0},
    {66, "x1", &IDXQ_x1},
    {67, "x0", &AIMC_x0},
    {68, "x0", &REPS_x0},
    {68, "x10", &REPS_x10},
    {68, "x40", &REPS_x40},
    {68, "x48", &REPS_x48},
    {68, "x58", &REPS_x58},
    {68, "x158", &REPS_x158},
    {68, "x1182", &REPS_x1182},
    {68, "x1186", &REPS_x1186},
    {68, "x1187", &REPS_x1187},
    {68, "x1191", &REPS_x1191},
    {68, "x1192", &REPS_x1192},
    {68, "x1200", &REPS_x1200},
    {68, "x1204", &REPS_x1204},
    {69, "x0", &REPO_x0},
    {69, "x10", &REPO_x10},
    {69, "x40", &REPO_x40},
    {69, "x48", &REPO_x48},
    {69, "x56", &REPO_x56},
    {69, "x64", &REPO_x64},
    {69, "x72", &REPO_x72},
    {71, "user_id", &UDB_user_id},
    {71, "database", &UDB_database},
    {71, "ao_no", &UDB_ao_no},
    {71, "text", &UDB_text},
    {72, "sec", &ASEC_sec},
    {72, "access", &ASEC_access},
    {72, "ao_no", &ASEC_ao_no},
    {73, "no", &SEC_no},
    {73, "code", &SEC_code},
    {74, "type", &EXT_type},
    {74, "internal_no", &EXT_internal_no},
    {74, "text1", &EXT_text1},
    {74, "text2", &EXT_text2},
    {74, "text3", &EXT_text3},
    {74, "text4", &EXT_text4},
    {74, "text5", &EXT_text5},
    {74, "text6", &EXT_text6},
    {74, "text7", &EXT_text7},
    {74, "text8", &EXT_text8},
    {74, "text9", &EXT_text9},
    {74, "text10", &EXT_text10},
    {74, "memo1", &EXT_memo1},
    {74, "memo2", &EXT_memo2},
    {74, "numb1", &EXT_numb1},
    {74, "numb2", &EXT_numb2},
    {74, "numb3", &EXT_numb3},
    {74, "deci1", &EXT_deci1},
    {74, "deci2", &EXT_deci2},
    {74, "deci3", &EXT_deci3},
    {74, "date1", &EXT_date1},
    {74, "date2", &EXT_date2},
    {74, "date3", &EXT_date3},
    {75, "type", &FRZ_type},
    {75, "x1", &FRZ_x1},
    {75, "internal_no", &FRZ_internal_no},
    {75, "date", &FRZ_date},
    {75, "x14", &FRZ_x14},
    {75, "x18", &FRZ_x18},
    {75, "reason", &FRZ_reason},
    {75, "x303", &FRZ_x303},
    {76, "sec", &SSEC_sec},
    {76, "access", &SSEC_access},
    {76, "ao_no", &SSEC_ao_no},
    {77, "name", &AUT_name},
    {77, "type", &AUT_type},
    {77, "salutation", &AUT_salutation},
    {77, "title", &AUT_title},
    {77, "organisation", &AUT_organisation},
    {77, "address1", &AUT_address1},
    {77, "address2", &AUT_address2},
    {77, "address3", &AUT_address3},
    {77, "address4", &AUT_address4},
    {77, "phone", &AUT_phone},
    {77, "fax", &AUT_fax},
    {77, "email", &AUT_email},
    {77, "mobile", &AUT_mobile},
    {77, "sec", &AUT_sec},
    {77, "portfolio", &AUT_portfolio},
    {78, "internal_no", &NOTE_internal_no},
    {78, "type", &NOTE_type},
    {78, "line_no", &NOTE_line_no},
    {78, "text", &NOTE_text},
    {79, "name", &RULE_name},
    {79, "description", &RULE_description},
    {79, "tag_begin", &RULE_tag_begin},
    {79, "tag_end", &RULE_tag_end},
    {79, "attributes", &RULE_attributes},
    {79, "doc_tags", &RULE_doc_tags},
    {79, "file_tags", &RULE_file_tags},
    {79, "keyword_search", &RULE_keyword_search},
    {79, "abstract_info", &RULE_abstract_info},
    {79, "abstract_text", &RULE_abstract_text},
    {79, "doc_registration", &RULE_doc_registration},
    {79, "doc_create_option", &RULE_doc_create_option},
    {79, "doc_clone_registration", &RULE_doc_clone_registration},
    {79, "doc_sequence", &RULE_doc_sequence},
    {79, "attached_doc", &RULE_attached_doc},
    {79, "file_create_option", &RULE_file_create_option},
    {79, "file_clone_no", &RULE_file_clone_no},
    {79, "file_clone_part_no", &RULE_file_clone_part_no},
    {79, "file_attach_no", &RULE_file_attach_no},
    {79, "file_attach_part_no", &RULE_file_attach_part_no},
    {79, "database", &RULE_database},
};

}  // namespace brev::core
