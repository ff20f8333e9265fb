// The History Graph switch.

import { Label } from '../components/ui/label'
import { Switch } from '../components/ui/switch'
import { SettingsStore } from '../stores/settings-store'
import { SettingRow } from './SettingRow'

/** Takes effect at the explorer's next history request; every start of the page begins with it off. */
export function HistoryGraphSetting() {
  const showHistory = SettingsStore((state) => state.ShowHistory)
  const setShowHistory = SettingsStore((state) => state.setShowHistory)
  return (
    <SettingRow
      title={<Label htmlFor="history-mode">History Graph</Label>}
      description="Enable the historical size graph when viewing directory entries."
    >
      <Switch id="history-mode" checked={showHistory} onCheckedChange={setShowHistory} />
    </SettingRow>
  )
}
