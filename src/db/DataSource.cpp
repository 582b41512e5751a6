#include "db/DataSource.h"

namespace db {

DataSource::DataSource(QObject *parent) : QObject(parent)
{}

DataSource::DataSource(DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_links << connect(dataSet, &DataSet::stateChanged, this, [this] {
            if (m_enabled)
                emit stateChanged();
        });
        m_links << connect(dataSet, &DataSet::dataChanged, this, [this](Field *field) {
            if (m_enabled)
                emit dataChanged(field);
        });
        m_links << connect(dataSet, &DataSet::scrolled, this, [this] {
            if (m_enabled)
                emit scrolled();
        });
        m_links << connect(dataSet, &DataSet::layoutChanged, this, [this] {
            if (m_enabled)
                emit layoutChanged();
        });
        m_links << connect(dataSet, &DataSet::updateRecordRequested, this, [this] {
            if (m_enabled)
                emit updateData();
        });
        m_links << connect(dataSet, &QObject::destroyed, this, [this] {
            m_links.clear();
            emit dataSetChanged();
            emit stateChanged();
        });
    }
    emit dataSetChanged();
    emit stateChanged();
    emit layoutChanged();
    emit dataChanged(nullptr);
}

DataSet::State DataSource::state() const
{
    return m_dataSet ? m_dataSet->state() : DataSet::State::Inactive;
}

void DataSource::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit stateChanged();
    emit layoutChanged();
    emit dataChanged(nullptr);
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return false;
    if (m_autoEdit && m_dataSet->state() == DataSet::State::Browse)
        m_dataSet->edit();
    return m_dataSet->isEditing();
}

} // namespace db
