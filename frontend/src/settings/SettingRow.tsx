// One row of the settings panel: title, explanation, control.

import type { ReactNode } from 'react'

/** One configuration: its title and explanation on the left, its control on the right. */
export function SettingRow({ title, description, children }: { title: ReactNode; description: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 rounded-lg border bg-card p-4">
      <div className="flex flex-col gap-1.5">
        {title}
        <p className="text-[0.8rem] text-muted-foreground">{description}</p>
      </div>
      {children}
    </div>
  )
}
