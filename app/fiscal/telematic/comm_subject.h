// The subject that files the communication of relevant operations in place of the company, as window 1645 takes it.
// It is kept in memory while the program runs, never in the database.
#pragma once

#include "resources/fiscal/telematic.h"

class ProcedureTable;

/// The form's record: fiscal code, office, the dates of the procedure, and the names of a legal or a natural person.
using CommunicationSubject = CommunicationSubjectForm;

inline constexpr std::int16_t natural_person_subject = 2; ///< `STPF`
inline constexpr std::int16_t female_subject = 1;         ///< `STSE`

/// The subject accepted last; null until the window's first "Accetta". A subject without a fiscal code is written
/// nowhere.
const CommunicationSubject* saved_communication_subject();
/// The subject that the file carries: the saved one when it has a fiscal code.
const CommunicationSubject* communication_subject_to_write();

/// Opens window 1645 on the saved subject, or brings it to the front.
void open_communication_subject_window();

void add_comm_subject_procedures(ProcedureTable& procedures);
