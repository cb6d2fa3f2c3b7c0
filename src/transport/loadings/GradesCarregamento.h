#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TForm;
class TFormBase;
class TTelaCadastro;
class TDBGrid;
class TQuery;
struct TItemDivergencia;
struct TLoteDivergencia;

// What the loading, separation and divergence screens share.

// A column of the loading screens' grids: field, title and width.
struct TColunaGrade
{
    const char *campo;
    const char *titulo; // UTF-8
    int largura;
};

// The toolbar and code panel of the two loading screens (by orders, by invoices) over the sales
// data module's loading: new, alter, save, delete, search, help (context 92) and exit; the data
// module keeps the toolbar's state and the code.
void CriaControladorCarregamento(TFormBase *tela, TTelaCadastro &membros, TDataSource *fonte,
                                 const QString &titulo);

// A read-only grid over `fonte` with the columns given.
TDBGrid *CriaGradeColunas(QWidget *pai, const QString &nome, TDataSource *fonte,
                          std::initializer_list<TColunaGrade> colunas);

// Every field of the open query read-only except `campo`, the one typed in editing.
void SomenteCampoEditavel(TQuery &query, const QString &campo);

// A query on the shared connection whose rows the screen edits in its cache only (the screen
// writes them through its service); inserting and deleting rows are refused silently.
TQuery *CriaConsultaEdicao(QObject *dono, const QString &nome, const QString &sql = QString());

// The browse / editing states of these screens.
// Esc: browsing closes `tela`; editing asks "Deseja realmente desistir da operação?" and, on
// yes, runs `desistir` (the typed changes dropped, the record shown again).
void TrataEscEdicao(TForm *tela, bool editando, const std::function<void()> &desistir);
// Closing while editing asks "Deseja salvar alterações antes de sair?": yes closes only when
// `gravar` saved; no runs `descartar` and closes; cancel keeps the screen open.
void ConfirmaSaidaEdicao(bool editando, bool &podeFechar, const std::function<bool()> &gravar,
                         const std::function<void()> &descartar);
// Every typed change of the cached queries dropped (a row in edit cancelled).
void DescartaEdicao(std::initializer_list<TQuery *> consultas);

// The current row of a divergence screen's lines (pviseq, pviprocod, pviuvecod, pviqtdeate,
// pviqtdeatecar, pvivlven) or lots (pviloteprocod, pviloteuvecod, pvilotelotecod,
// pviloteqtdeatecar) as the divergence save takes it, of the order given.
TItemDivergencia ItemDivergenciaDaLinha(const TDataSet &linha, int pedido);
TLoteDivergencia LoteDivergenciaDaLinha(const TDataSet &linha, int pedido);

struct TDivergencia;
// The last steps of a divergence save: the lots that do not add up shown (product names read
// once each), then the service's save; a refusal or failure is shown and nothing is written, the
// typed quantities staying for another attempt. True when saved.
bool ConfereLotesEGravaDivergencia(const TDivergencia &d);
