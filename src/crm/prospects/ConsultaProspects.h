#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The "Filtro" page of the prospect administration as typed: codes and numbers as the edits'
// texts, the combo boxes by item number.
struct TFiltrosProspects
{
    QString Cliente;
    QString VendedorAlternativo;
    QString Localidade;
    QString UF;
    QString Municipio;
    bool EnderecoEntrega = false; // false: the registration address
    QString RamoAtividade;
    QString Grupo;
    QString Vendedor;
    // "Busca Avançada": the text, contained in the field chosen (0 "Razão", 1 "Fantasia",
    // 2 "CNPJ/CPF"), case ignored.
    QString Busca;
    int CampoBusca = 0;
    int Ordem = 0; // index in ChavesOrdem()
    bool Crescente = true;
    QString Limite = QStringLiteral("1000"); // empty: no limit
    bool QualquerData = true;
    QDate CadastroInicial;
    QDate CadastroFinal;
    int ItemAnimais = 0; // 0 ">=", 1 "<", 2 between
    QString Animais1;
    QString Animais2;
    int Documento = 0; // 0 any, 1 "CPF", 2 "CNPJ"
};

// The prospects: clients registered in sales area 1 that no invoice, sales order, purchase
// order, title or financial document refers to. The list is built from the filters with every
// typed value bound; a code that is no whole number raises "Código inválido: " + the text.
class TConsultaProspects
{
public:
    static QStringList ChavesOrdem();
    static QStringList CamposBusca();
    // `QueryCli`'s statement: the marking column "check", the prospect's columns.
    static void MontaSQL(const TFiltrosProspects &filtros, TSQLParametrizado &sql);
    // The prospect rule for one client (:0), as a condition on `cliparcod`.
    static QString CondicaoProspect();

    // "Excluir" of the marked prospects, in order, in one transaction: each one's party row is
    // locked and the prospect rule tested again; one that is no longer a prospect is left
    // untouched. A valid CPF or CNPJ inactivates the party; otherwise its visits with their
    // comments, the client and the party are deleted. Any failure undoes all and is passed on.
    // Returns the codes skipped.
    static QList<int> ExcluiProspects(const QList<int> &codigos);
};
