// How sizes, counts, dates and durations are written on the page.

const sizeUnits = ['B', 'KB', 'MB', 'GB', 'TB', 'PB', 'EB', 'ZB', 'YB']
const largestUnit = sizeUnits.length - 1

/** A byte count in base-1024 units, e.g. 1536 gives "1.5 KB". */
export function formatSize(value: number | null | undefined): string {
  if (typeof value !== 'number' || !Number.isFinite(value) || value === 0) return '0 B'
  const magnitude = Math.abs(value)
  let unit = 0
  while (unit < largestUnit && 1024 ** (unit + 1) <= magnitude) unit++
  // A whole byte count over a power of two times 100 is exact in binary, so halves round up.
  let scaled = unit === 0 ? Math.round(magnitude) : Math.round((magnitude / 1024 ** unit) * 100) / 100
  // 1023.999 KB rounds to 1024 KB, which reads as 1 MB.
  if (scaled === 1024 && unit < largestUnit) {
    scaled = 1
    unit++
  }
  return `${value < 0 ? '-' : ''}${scaled} ${sizeUnits[unit]}`
}

const snapshotDateFormat = new Intl.DateTimeFormat('en-US', { dateStyle: 'long', timeStyle: 'short' })

/** A snapshot's "YYYY-MM-DD hh:mm:ss" local time as e.g. "January 5, 2025 at 3:07 PM". */
export function formatDateTime(text: string): string {
  return snapshotDateFormat.format(new Date(text.replace(' ', 'T')))
}

const timeOfDayFormat = new Intl.DateTimeFormat('en-US', { hour: 'numeric', minute: '2-digit', second: '2-digit' })

/** A moment as the local time of day, for example 3:07:12 PM. */
export function formatTimeOfDay(milliseconds: number): string {
  return timeOfDayFormat.format(new Date(milliseconds))
}

/** A whole number with thousands separators, for example 1,234,567. */
export function formatCount(count: number): string {
  return Math.round(count).toLocaleString('en-US')
}

/** A duration as minutes and seconds, or hours, minutes and seconds: 0:07, 12:34, 1:02:03. */
export function formatElapsed(milliseconds: number): string {
  const total = Math.max(0, Math.floor(milliseconds / 1000))
  const [hours, minutes, seconds] = [Math.floor(total / 3600), Math.floor(total / 60) % 60, total % 60]
  const two = (value: number) => String(value).padStart(2, '0')
  return hours > 0 ? `${hours}:${two(minutes)}:${two(seconds)}` : `${minutes}:${two(seconds)}`
}
