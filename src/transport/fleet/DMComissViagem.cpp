/*
 * Edits the commission lines of one region in a cached query and writes them to the database as a
 * group. AbreRegiao loads the lines, the new-record and before-post handlers prepare and check
 * each one as it is typed, and Gravar stores them all. Until Gravar runs, a new line carries key
 * 0; GerarCodigos relies on that mark to find the lines that still need a key.
 */
#include "transport/fleet/DMComissViagem.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

TDMComissViagem::TDMComissViagem(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QComissViag = new TQuery(&dbvux(), this);
    QComissViag->setObjectName(QStringLiteral("QComissViag"));
    // The join brings in categfrotades for display and ordering only; it is absent from the insert
    // and update commands below, so editing it would store nothing.
    QComissViag->SQL().SetText(QStringLiteral(
        "select comissaoviagem.*, categfrotades from comissaoviagem join categoriafrota on "
        "categfrotacod = comissviagcategfrotacod where comissviagcomissregcod = :0 order by "
        "categfrotades"));
    // Labels pass through fromUtf8 because several hold accented letters, while field names are
    // plain Latin-1 text.
    auto campo = [this](const char *nome, TFieldType tipo, int tamanho, const char *rotulo,
                        bool obrigatorio = false) {
        QComissViag->AddField(QLatin1String(nome), tipo, tamanho)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetRequired(obrigatorio);
    };
    campo("comissviagcod", ftInteger, 0, "Código");
    campo("comissviagcomissregcod", ftInteger, 0, "Região", true);
    campo("comissviagcategfrotacod", ftInteger, 0, "Categoria", true);
    campo("categfrotades", ftString, 80, "Descrição");
    campo("comissviagvlptab", ftFloat, 0, "Vl. Fixo");
    campo("comissviagvlpton", ftFloat, 0, "Valor");
    QComissViag->SetCachedUpdates(true);

    USComissViag = new TUpdateSQL(this);
    USComissViag->setObjectName(QStringLiteral("USComissViag"));
    USComissViag->InsertSQL().SetText(QStringLiteral(
        "insert into comissaoviagem (comissviagcod, comissviagcomissregcod, "
        "comissviagcategfrotacod, comissviagvlptab, comissviagvlpton) values (:comissviagcod, "
        ":comissviagcomissregcod, :comissviagcategfrotacod, :comissviagvlptab, "
        ":comissviagvlpton)"));
    // The row is found by OLD_comissviagcod, the key as it was read, and the key itself is not
    // among the columns updated.
    USComissViag->ModifySQL().SetText(QStringLiteral(
        "update comissaoviagem set comissviagcomissregcod = :comissviagcomissregcod, "
        "comissviagcategfrotacod = :comissviagcategfrotacod, comissviagvlptab = "
        ":comissviagvlptab, comissviagvlpton = :comissviagvlpton where comissviagcod = "
        ":OLD_comissviagcod"));
    USComissViag->DeleteSQL().SetText(
        QStringLiteral("delete from comissaoviagem where comissviagcod = :OLD_comissviagcod"));
    QComissViag->SetUpdateObject(USComissViag);

    DsComissViag = new TDataSource(this);
    DsComissViag->setObjectName(QStringLiteral("DsComissViag"));
    DsComissViag->SetDataSet(QComissViag);

    QComissViag->OnNewRecord = {this, [this](TDataSet &d) { QComissViagNewRecord(d); }};
    QComissViag->BeforePost = {this, [this](TDataSet &d) { QComissViagBeforePost(d); }};
}

TDMComissViagem::~TDMComissViagem() = default;

// The query is closed before its only parameter changes and opened again, so the lines of the
// previous region give way to those of the new one.
void TDMComissViagem::AbreRegiao(int regiao)
{
    QComissViag->Close();
    QComissViag->Params()[0].SetValue(regiao);
    QComissViag->Open();
}

void TDMComissViagem::QComissViagNewRecord(TDataSet &dataSet)
{
    // 0 means "no key yet". Another starting value would make GerarCodigos skip the line.
    dataSet.FieldByName(QStringLiteral("comissviagcod")).SetAsInteger(0);
}

// Runs for each post of a line, including the posts GerarCodigos makes, so an exception here can
// also interrupt Gravar inside its transaction.
void TDMComissViagem::QComissViagBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsComissViag);
    Validar::CampoMaiorQueZero(dataSet.FieldByName(QStringLiteral("comissviagvlpton")),
                               QStringLiteral("O Valor da Comissão deve ser maior que zero"));
}

// Walks the whole cache and draws a sequence value for each line whose key is 0. With keys 12, 0,
// 0 the first line is skipped and two values are drawn, so lines already stored keep their keys.
void TDMComissViagem::GerarCodigos()
{
    // The reference stays valid through the loop: it is the field of the dataset and reads
    // whichever row is current.
    TField &chave = QComissViag->FieldByName(QStringLiteral("comissviagcod"));
    QComissViag->DisableControls();
    try {
        for (QComissViag->First(); !QComissViag->Eof(); QComissViag->Next()) {
            if (chave.AsInteger() != 0)
                continue;
            QComissViag->Edit();
            chave.SetValue(
                ProximoValorSequencia(QStringLiteral("comissaoviagem_comissviagcod_seq")));
            QComissViag->Post();
        }
    } catch (...) {
        QComissViag->EnableControls();
        throw;
    }
    QComissViag->EnableControls();
}

void TDMComissViagem::Gravar(const QString &descricaoRegiao)
{
    // A line still being typed is posted first, so that it passes its checks and counts as a
    // record in the test below.
    if (QComissViag->State() == dsInsert || QComissViag->State() == dsEdit)
        QComissViag->Post();
    Validar::DataSetComRegistros(
        *QComissViag, QStringLiteral("Informe ao menos uma Categoria de Frota para a Região: ") +
                          descricaoRegiao);
    {
        // The scope covers both the key drawing and the write. An exception leaves the block
        // before Confirmar is reached, and also skips CommitUpdates, so the pending changes are
        // not cleared.
        TEscopoTransacao transacao(this);
        GerarCodigos();
        QComissViag->ApplyUpdates();
        transacao.Confirmar();
    }
    QComissViag->CommitUpdates();
}
