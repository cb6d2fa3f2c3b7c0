#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QString>
#include <QStringList>

// A minimum/maximum filter as typed: item 0 "Maior ou igual a:", 1 "Inferior ou igual a:",
// 2 "Entre:".
struct TFaixaCarteira
{
    int Item = 0;
    QString Valor1;
    QString Valor2;
};

// What the "Filtro" page of the portfolio administration holds, as typed: codes as the edits'
// texts, the choices by item number.
struct TFiltrosCarteira
{
    QString Localidade;
    QString AreaVenda;
    QString Supervisor;
    // The seller's code, or "VÁRIOS" with the chosen codes (comma separated) in VendedoresVarios.
    QString Vendedor;
    QString VendedoresVarios;
    QString VendedorAlternativo;
    QString UF;
    QString Municipio;
    bool EnderecoEntrega = false; // false: "Endereço de Cadastro"
    QString RamoAtividade;
    QString Grupo;
    QString Cliente;
    QString Carteira;
    QString BuscaAvancada;
    int CampoBusca = 0; // 0 "Razão", 1 "Fantasia", 2 "CNPJ/CPF"
    QString Promotor;
    QString Livro;
    int Situacao = 0;   // 0 "Todos", 1 "Ativo", 2 "Inativo", 3 "Bloqueado"
    int TipoPessoa = 0; // 0 "Todos", 1 CPF, 2 CNPJ
    QDate Inicio;
    QDate Fim;
    bool QualquerData = true;
    TFaixaCarteira Acumulado;
    TFaixaCarteira Animais;
    int Ordem = 0; // index in ChavesOrdem()
    bool Crescente = true;
    QString Limite = QStringLiteral("1000");
    int SemVenda = 0; // 0 "Todos", 1 "Sim", 2 "Não"
};

// The client list of the portfolio administration ("Selecionar"), built from the filters. Every
// typed code, date, state and the advanced search travel as bound parameters (the search as a
// "contains" pattern whose "%" and "_" are literal); the order column comes from the fixed
// table below. A code that is not a whole number raises "Código inválido: " + the text.
class TConsultaCarteira
{
public:
    // "Ordenar por", as the combo lists it.
    static QStringList ChavesOrdem();
    static void MontaSQL(const TFiltrosCarteira &filtros, int empresa, TSQLParametrizado &sql);
    // The representatives of one client (":0" and ":1" its code): principal, then alternatives.
    static QString SQLVendedores();
};
