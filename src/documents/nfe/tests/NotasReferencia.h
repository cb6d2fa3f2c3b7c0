#pragma once

// The test kit of the NF-e chain: models of four reference notes and helpers that read the
// written XML (the children of an element, a text by path) and compare alert lists. The tests
// of the writer, the note list, the reader, the services and the invoicing issue use it.

#include "documents/core/nfe_model/FisNFeClasses.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// NF-e 4.00 of a company under the normal regime (CRT 3), SP, homologation, issued on
// 10/12/2024 10:00, with n items: the values GerarNFeTeste(n) of the document core writes
// (ICMS 00, PIS and COFINS 01, payment in cash, infCpl "DOCUMENTO DE TESTE").
void PrepararNFeRegimeNormal(TNFe &nfe, int itens = 1);
// NFC-e 4.00 (model 65, CRT 1, CSOSN 102, consumer without identification, paid in cash).
void PrepararNFCe(TNFe &nfe, int itens = 1);
// NF-e 4.00 of a Simples Nacional company (CRT 1, CSOSN 101 with credit, PIS/COFINS 99).
void PrepararNFeSimplesNacional(TNFe &nfe, int itens = 1);
// NF-e 3.10 of the normal regime (indPag, no payment group).
void PrepararNFe310(TNFe &nfe, int itens = 1);

// The local names of the element children of the element at the path ("infNFe/ide"; the
// root's own name not included), in document order. Empty when the path is absent.
QStringList FilhosDe(const QString &xml, const QString &caminho);
// The text of the element at the path ("infNFe/ide/cUF"); "<ausente>" when absent.
QString TextoDe(const QString &xml, const QString &caminho);
// The first element of the path as written (its subtree); "<ausente>" when absent.
QString SubarvoreDe(const QString &xml, const QString &caminho);
// How many elements the path names (every match of each level).
int ContarElementos(const QString &xml, const QString &caminho);

// The alerts, compared as lists, with both printed on failure.
::testing::AssertionResult AlertasIguais(const QStringList &obtidos, const QStringList &esperados);
// The default alert text of an ID, tag, description and message.
QString Alerta(const QString &id, const QString &tag, const QString &descricao,
               const QString &mensagem);
