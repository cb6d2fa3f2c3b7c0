#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class TDataSet;
class TDataSource;
class TQuery;
class TBandReport;
struct TParametrosRave;
class TGroupBox;
class TToolBar;
class TToolButton;

// The plain report screens printed through stored projects: they keep the base form's window
// behaviour themselves (the open-form registry, freed on close, the auxiliary windows brought
// to the front) under a toolbar "&Imprimir", "Exportar", "A&juda", "&Sair" and a box of filters.
// Each screen names its print and export buttons. With the keys of the base form: Esc closes
// and Enter moves on, and the login is shown after the caption.
// A button of such a toolbar: its name, caption, hint and image index.
struct TBotaoPlano
{
    QString Nome, Caption, Hint;
    int Imagem = 5;
};

class TFormRelPlano : public TForm
{
    Q_OBJECT
public:
    TFormRelPlano(QWidget *parent, const QString &nome, const QString &titulo, bool teclas,
                  const QString &nomeImprimir = QStringLiteral("ToolButton1"),
                  const QString &nomeExportar = QStringLiteral("tbExportar"));
    // A screen with its own buttons before "A&juda" and "&Sair", in that order (Botoes);
    // BotaoImprimir and BotaoExportar are then null.
    TFormRelPlano(QWidget *parent, const QString &nome, const QString &titulo, bool teclas,
                  const QList<TBotaoPlano> &botoes);

    TToolBar *ToolBar1;
    TToolButton *BotaoImprimir = nullptr, *BotaoExportar = nullptr, *tbAjuda, *tbSair;
    QList<TToolButton *> Botoes;
    TGroupBox *GroupBox1;
    // The clients and the products (or items) the projects read, with their data sources.
    TQuery *QCli, *QPro;
    TDataSource *DSCli, *DSPro;

    void FormShow(QObject *sender);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);

    // The client lookup of these screens: active clients by code (kind 1) or by name (kind 2).
    static QString SQLClienteAtivo(int tipo);

protected:
    // The filter box's grid.
    QGridLayout *Grade() const { return grade_; }

private:
    void Monta(const QString &nome, const QString &titulo, const QList<TBotaoPlano> &botoes);

    QGridLayout *grade_;
    bool teclas_;
};

class TDateTimePicker;
class TGroupBox;
// The period box "Período" of these screens: `inicio` "a" `fim` (named DtmI and DtmF), both at
// the server's date, highlighted while focused.
TGroupBox *PeriodoPlano(QWidget *pai, TDateTimePicker *&inicio, TDateTimePicker *&fim);

// The frame of these screens' projects on A4: the company header with "Data" and `titulo` on
// every page, the page number at the foot.
void MolduraProjetoPlano(TBandReport &relatorio, const TParametrosRave &projeto,
                         const QString &titulo);
// The summary of a client list's project: "Qtde de Clientes: " and its "QtdeClientes".
void ResumoQtdeClientesPlano(TBandReport &relatorio, const TParametrosRave &projeto);

// An address on one line of these projects: "street - district - CEP cep - city/UF".
QString EnderecoProjetoPlano(const QString &rua, const QString &bairro, const QString &cep,
                             const QString &cidade, const QString &uf);

// A detail of a project's master rows: its rows are marked `Marca` (the first cell); with a
// `Titulo`, a row {Marca + "T", Titulo} goes before the first of them (none when it has none).
struct TDetalheProjeto
{
    QString Marca;
    TDataSet *Dados = nullptr;
    QStringList Campos;
    QString Titulo = {};
};
// The rows of a master with its details (TBandReport::NextRow): each master row marked "M",
// then the rows of every detail in turn, as the master's after-scroll handler reopened them.
std::function<bool(QStringList &)> LinhasMestreDetalhes(TDataSet *mestre,
                                                        const QStringList &camposMestre,
                                                        const QList<TDetalheProjeto> &detalhes);
