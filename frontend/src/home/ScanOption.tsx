// The Compare, Save and file system options of a scan card.

import { useId } from 'react'
import { Checkbox } from '../components/ui/checkbox'
import { cn } from '../components/ui/class-names'
import { Label } from '../components/ui/label'

/** A check box with its label and a line of explanation; the label toggles the box. */
export function ScanOption({
  label,
  description,
  checked,
  disabled = false,
  note,
  onCheckedChange,
}: {
  label: string
  description: string
  checked: boolean
  disabled?: boolean
  /** Why the option is not available, shown under it at full strength. */
  note?: string
  onCheckedChange?: (checked: boolean) => void
}) {
  const id = useId()
  return (
    <div className="flex items-start gap-3">
      <Checkbox
        id={id}
        checked={checked}
        disabled={disabled}
        onCheckedChange={(state) => onCheckedChange?.(state === true)}
      />
      <div className="grid gap-2">
        <div className={cn('grid gap-2', disabled && 'opacity-50')}>
          <Label htmlFor={id}>{label}</Label>
          <p className="text-sm text-muted-foreground">{description}</p>
        </div>
        {note && (
          <p role="note" className="text-xs text-counts-text">
            {note}
          </p>
        )}
      </div>
    </div>
  )
}

export function CompareOption(props: Omit<Parameters<typeof ScanOption>[0], 'label' | 'description'>) {
  return (
    <ScanOption label="Compare Snapshots" description="Compare current scan with previous scanned snapshot" {...props} />
  )
}

export function SaveOption(props: Omit<Parameters<typeof ScanOption>[0], 'label' | 'description'>) {
  return <ScanOption label="Save Snapshot" description="Save current scan into new snapshot file" {...props} />
}

export function OneFileSystemOption(props: Omit<Parameters<typeof ScanOption>[0], 'label' | 'description'>) {
  return (
    <ScanOption
      label="Stay on one file system"
      description="Show other file systems mounted inside the folder as empty instead of scanning them"
      {...props}
    />
  )
}
