#pragma once

#include <QList>
#include <QString>

// The bordereaux of documents (bordero): a document belongs to at most one, through
// doc.docbordcod; NULL and 0 both mean none (the document writers leave it NULL).

// The condition of a document without bordereau.
QString SQLSemBordero(const QString &alias = QString());

// Inside the caller's transaction: links the documents of the company to bordereau `bordero`,
// in code order, each locked first (TDMDoc::TravaDocumentos, the program's lock order). A
// document already on a bordereau (another station saved it since it was listed) refuses the
// whole link with "O documento N já pertence a outro borderô." (N its number); one that no
// longer exists with "Documento não encontrado: " and the code.
void VinculaDocumentosBordero(int bordero, QList<int> documentos, int empresa);

// Deletes a bordereau in one transaction (the caller's when open): its documents of the company
// are freed (docbordcod 0) and the row becomes "EX" with the user and the server's moment.
void ExcluiBordero(int bordero, int empresa, int usuario);
