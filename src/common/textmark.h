#pragma once
// N_("...") marks an English text for the message template (po/quillora.pot)
// where it is kept in a table and shown later through _().
#define N_(english) english
