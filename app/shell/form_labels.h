// The labels that customer editions read differently on two forms: the article's measures and the document's checks.
#pragma once

#include <string>

class FormView;

/// On the articles' form, with customer labels on: measures become packing data.
void relabel_form_239(const FormView& view, std::string& label);
/// On the documents' form, in the customer edition: the outcome and reference fields become the customer's.
void relabel_form_107(const FormView& view, std::string& label);

/// Both, as the workstation's options say; for a label about to be drawn.
void relabel_form_label(const FormView& view, std::string& label);
