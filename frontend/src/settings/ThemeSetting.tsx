// The theme choice.

import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../components/ui/select'
import { useTheme } from '../theme/ThemeProvider'
import { SettingRow } from './SettingRow'

const choices = [
  { value: 'dark', label: 'Dark' },
  { value: 'light', label: 'Light' },
  { value: 'system', label: 'System' },
]

/** The colour theme; kept in the page's local storage, so it survives a restart. */
export function ThemeSetting() {
  const { theme, setTheme } = useTheme()
  return (
    <SettingRow
      title={<span className="text-sm font-medium leading-none">Theme</span>}
      description="Light, dark, or the colour scheme the system is set to when the page opens."
    >
      <Select value={theme} onValueChange={setTheme}>
        <SelectTrigger className="w-[110px]" aria-label="Theme">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {choices.map(({ value, label }) => (
            <SelectItem key={value} value={value}>
              {label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </SettingRow>
  )
}
